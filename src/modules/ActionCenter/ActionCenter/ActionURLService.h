#pragma once
// The entry of action addresses into the client, a slot of the services
// root (platform/foundation/Services.h). Its default is the real action
// manager (ActionManager) with no target pages registered; the client's
// installServices() (app/ClientStartup.cpp) installs one with its targets. Main thread only.
#include <QString>

#include <memory>

class ActionAssistance;

// Where an address came from. Only the service's own pages are trusted to
// log the user in without asking.
enum class ActionOrigin {
    // The open-URL entry: another application, or any web page.
    Outside,
    // A page of the service's own hosts, as the web view tells.
    ServicePage,
    PromotionItem,
    PushMessage,
};

class ActionURLService {
public:
    virtual ~ActionURLService() = default;
    static std::shared_ptr<ActionURLService> makeDefault();

    virtual bool hasAssistant() const = 0;
    // Kept for the rest of the process.
    virtual void setAssistant(std::unique_ptr<ActionAssistance> assistant) = 0;
    virtual void handleUrl(const QString& url, ActionOrigin origin) = 0;
};
