#pragma once
// The client's side of the push service: asks the platform for remote
// notifications, registers the device token with the push server (with the
// account's passport and the hours in which the user takes pushes), turns
// each received or launching notification into an RNPushMsg, shows the
// foreground alert, announces what the user did with three events, and
// sends the push server the feedback on each message.
//
// Events are posted with the manager as object and userInfo
// {RNPushMessageObjectKey: RNPushMsgPtr}:
//  - RNPushMessageWillShowNotification: a valid message arrived while
//    processing is enabled, before it is shown or opened;
//  - RNPushMessageDidOpenNotification: the message is to be acted on (it
//    launched the client, arrived while the client was not active, or the
//    user chose the alert's action button);
//  - RNPushMessageDidCancelNotification: the user chose the alert's cancel button.
// Main thread only.
#include "modules/MessageCenter/MessageCenter/RNPushMsg.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class M9AlertView;

inline constexpr const char* RNPushMessageWillShowNotification = "RNPushMessageWillShowNotification";
inline constexpr const char* RNPushMessageDidOpenNotification = "RNPushMessageDidOpenNotification";
inline constexpr const char* RNPushMessageDidCancelNotification = "RNPushMessageDidCancelNotification";
inline constexpr const char* RNPushMessageObjectKey = "RNPushMessageObjectKey";

// The message of one of the three events; null when the userInfo holds none.
RNPushMsgPtr pushMsgFromUserInfo(const QVariantMap& userInfo);

class RemoteNotificationManager : public m9::GuardedSingleton<RemoteNotificationManager> {
    friend class m9::GuardedSingleton<RemoteNotificationManager>;

public:
    // Takes the push server's feedback answer (its JSON value), or nothing
    // when the feedback request failed.
    using FeedbackCallback = std::function<void(const QVariant& answer)>;

    // Asks the platform for badge, sound and alert notifications.
    void registerForRemoteNotification();
    // Registers the token text with the push server, cancelling the
    // previous registration; the passport is empty when logged out.
    void registerDeviceToken(const QString& token, const QString& passport);
    // Opens a valid message that launched the client; always true.
    bool didFinishLaunchingWithOptions(const QVariantMap& launchOptions);
    void didReceiveRemoteNotification(const QVariantMap& payload);
    // Sends the feedback of the message; the callback (or none) replaces
    // the pending one and is called with every feedback answer after it.
    void sendPushFeedback(const RNPushMsgPtr& msg, FeedbackCallback completion);

    void setDisableProcessPushMessage(bool disable) { m_disableProcessPushMessage = disable; }
    bool disableProcessPushMessage() const { return m_disableProcessPushMessage; }
    int registerDeviceTokenRequestID() const { return m_registerDeviceTokenRequestID; }
    RNPushMsgPtr pushMsg() const { return m_pushMsg; }
    // The foreground alert while it is shown.
    M9AlertView* alertView() const;

    // "9:00" -> 900: every ":" dropped, then the leading integer.
    static int hourValue(const QString& text);

private:
    RemoteNotificationManager();
    ~RemoteNotificationManager();

    void showAlert();
    void postEvent(const char* name, const RNPushMsgPtr& msg);
    void onNotificationDidGetRemoteNotificationFeedback(const platform::Notification& note);

    int m_registerDeviceTokenRequestID = 0;
    QPointer<M9AlertView> m_alertView;
    bool m_disableProcessPushMessage = false;
    RNPushMsgPtr m_pushMsg;
    FeedbackCallback m_completionCallback;
    platform::ObserverToken m_feedbackObserver;
};
