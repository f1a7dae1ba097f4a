#pragma once
// The one entry of action addresses into the client. It drops an address
// that repeats the previous one within a second, rewrites the older forms
// and lets its parser read the address. For the command that results it
// looks up the row of the dispatch table under the command's class name and
// either calls a class operation, acts on the page of the target class that
// is already on top, or makes a new page of that class and opens it with
// the row's opening strategy, all through the application shell's
// assistant. Commands without a row are dropped; nothing is reported.
//
// Logging in with a passport and token carried by the address (action 2.5)
// happens at once only for the service's own pages; from any other origin
// the user is asked first, with the account named. Main thread only.
#include "modules/ActionCenter/ActionCenter/ActionProcessors.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/ActionCenter/ActionCenter/ActionURLService.h"
#include "modules/ActionParser/ActionParser/ActionCommand.h"
#include "modules/ActionParser/ActionParser/ActionParser.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QHash>
#include <QPointer>

namespace platform::ui {
class AlertView;
}

// One row of the dispatch table. Operations are names ("" for none); a page
// operation is kept only when the target class offers it.
struct ActionItem {
    ActionProcessor* processor = nullptr;
    QString className;
    QString classMethod;
    QString initialMethod;
    QString reloadMethod;
    QString optMethod;
};

class ActionManager : public ActionURLService {
public:
    // The scheme of this client.
    static QString defaultScheme();
    // Two handlings of the same address need at least this many seconds between them.
    static constexpr double kRepeatInterval = 1.0;

    explicit ActionManager(const QString& scheme = defaultScheme());
    ~ActionManager() override;

    // The classes the table's rows reach; register them before the first
    // address arrives (the table is built on the first dispatch).
    ActionTargets& targets() { return m_targets; }

    bool hasAssistant() const override { return m_assistant != nullptr; }
    void setAssistant(std::unique_ptr<ActionAssistance> assistant) override;
    ActionAssistance* assistant() const { return m_assistant.get(); }
    void handleUrl(const QString& url, ActionOrigin origin) override;

    // Dispatches one command as coming from the origin.
    void handleAction(const ActionCommand& command, ActionOrigin origin);

    // The rows, built on first use (tests look at them).
    const QHash<QString, ActionItem>& processors();
    const ActionParser& parser() const { return m_parser; }

private:
    void onActionIsComing(const platform::Notification& note);
    void prepareProcessors();
    void perform(const ActionItem& row, const ActionCommand& command);
    void askBeforeLogin(const ActionItem& row, const ActionCommand& command);

    ActionParser m_parser;
    QString m_scheme;
    std::unique_ptr<ActionAssistance> m_assistant;
    ActionTargets m_targets;
    ActionProcessors m_strategies;
    QHash<QString, ActionItem> m_processors;
    bool m_processorsReady = false;
    QString m_processingUrl;
    double m_processingDate = 0;
    bool m_hasProcessed = false;
    ActionOrigin m_origin = ActionOrigin::Outside;
    QPointer<platform::ui::AlertView> m_loginQuestion;
    platform::ObserverToken m_parserToken;
    platform::Guard m_guard;
};
