#pragma once
// The messaging app's share interface as this client reaches it: the app is
// an outside program with a share interface of its own (support test,
// registration of the client's application id, a send request carrying a
// video message, the answer that comes back through the client's URL
// scheme, the address where the app can be installed). A slot of the
// services root; the default is a device without the messaging app: nothing
// is supported, nothing is sent. Main thread only.
#include "platform/foundation/Services.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where a message goes.
enum class MessagingScene { Chat = 0, Moments = 1 };

// A video message with its send request.
struct MessagingVideoMessage {
    QString title;
    QString description;
    QByteArray thumbData; // the thumbnail picture's file data
    QString videoUrl;
    bool textOnly = false; // always a media message here
    MessagingScene scene = MessagingScene::Chat;
};

// Answer codes of the messaging app.
inline constexpr int kMessagingAppSuccess = 0;
inline constexpr int kMessagingAppCommonError = -1;
inline constexpr int kMessagingAppUserCancel = -2;
inline constexpr int kMessagingAppSentFail = -3;
inline constexpr int kMessagingAppAuthDeny = -4;
inline constexpr int kMessagingAppUnsupport = -5;

// Hears the messaging app's answer to a send request.
class MessagingAppAnswerReceiver {
public:
    virtual ~MessagingAppAnswerReceiver() = default;
    virtual void messagingAppDidAnswer(int errorCode) = 0;
};

class MessagingApp {
public:
    virtual ~MessagingApp() = default;
    // The app is installed and its share interface is offered.
    virtual bool isApiSupported() const { return false; }
    // Registers the client's application id; false when refused.
    virtual bool registerApp(const QString& appId)
    {
        Q_UNUSED(appId);
        return false;
    }
    // Hands the request over; the answer comes later through handleOpenURL.
    virtual bool sendRequest(const MessagingVideoMessage& request)
    {
        Q_UNUSED(request);
        return false;
    }
    // Reads an address by which the app returned to the client and tells
    // the receiver its answer; false when the address is not the app's.
    virtual bool handleOpenURL(const QUrl& url, MessagingAppAnswerReceiver* receiver)
    {
        Q_UNUSED(url); Q_UNUSED(receiver);
        return false;
    }
    // Where the app can be installed; none here.
    virtual QString installUrl() const { return {}; }
};
