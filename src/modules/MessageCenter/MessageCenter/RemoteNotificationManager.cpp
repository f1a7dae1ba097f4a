/*
 * Keeps the latest notification in m_pushMsg and steers it from arrival to the user's decision.
 * Launching and received payloads are read by RNPushMsg, then checked, and end in an event, an
 * alert or a bare feedback. The processState is set before the matching event goes out, because
 * listeners and sendPushFeedback both read it from the shared message. For accepted messages the
 * manager only posts events here; their feedback goes out when a caller asks for it through
 * sendPushFeedback.
 */
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"

#include "modules/DataCenter/DataCenter/DataCenter+PushExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/ui/Application.h"

using namespace Qt::StringLiterals;

RNPushMsgPtr pushMsgFromUserInfo(const QVariantMap& userInfo)
{
    return userInfo.value(QString::fromUtf8(RNPushMessageObjectKey)).value<RNPushMsgPtr>();
}

RemoteNotificationManager::RemoteNotificationManager()
{
    m_feedbackObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationDidGetRemoteNotificationFeedback), nullptr,
        [this](const platform::Notification& note) { onNotificationDidGetRemoteNotificationFeedback(note); });
}

RemoteNotificationManager::~RemoteNotificationManager()
{
    // The alert's blocks capture this manager, so an alert still on screen is closed before the
    // manager goes.
    if (M9AlertView* alert = m_alertView.data())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

M9AlertView* RemoteNotificationManager::alertView() const
{
    return m_alertView.data();
}

void RemoteNotificationManager::registerForRemoteNotification()
{
    using namespace platform::ui;
    Application::shared().registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound
                                                             | RemoteNotificationTypeAlert);
}

int RemoteNotificationManager::hourValue(const QString& text)
{
    // The result is a clock reading, not a count of minutes: "22:30" becomes "2230" and then 2230.
    QString digits = text;
    digits.remove(u':');
    return int(Shortcuts::integerValue(QVariant(digits)));
}

void RemoteNotificationManager::registerDeviceToken(const QString& token, const QString& passport)
{
    auto& dc = DataCenter::sharedCenter();
    // An id of 0 means that no registration was sent, so there is nothing to cancel.
    if (m_registerDeviceTokenRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_registerDeviceTokenRequestID);
    auto& config = ConfigurationCenter::sharedCenter();
    const int begin = hourValue(config.pushStartHour());
    const int end = hourValue(config.pushEndHour());
    // Refused (id 0) for a token or hours the push server would not take;
    // nothing is retried.
    m_registerDeviceTokenRequestID = PushExtend::sendRemoteNotificationConfiguration(
        dc, token, passport.isEmpty() ? QString() : passport, false, begin, end);
}

bool RemoteNotificationManager::didFinishLaunchingWithOptions(const QVariantMap& launchOptions)
{
    // The message is never null, even when the launch options hold no notification: its push type
    // is then 0 and the check below refuses it. It stays in m_pushMsg either way.
    m_pushMsg = RNPushMsg::initWithLaunchOptions(launchOptions);
    // An invalid launching message is neither opened nor fed back.
    if (m_pushMsg->isMsgValid()) {
        m_pushMsg->processState = RNPushMsg::ProcessStateOpened;
        postEvent(RNPushMessageDidOpenNotification, m_pushMsg);
    }
    return true;
}

void RemoteNotificationManager::didReceiveRemoteNotification(const QVariantMap& payload)
{
    m_pushMsg = RNPushMsg::initWithRemoteNotification(payload);
    // A second reference, so that the steps below still hold this message if a listener of the
    // first event causes m_pushMsg to be replaced.
    const RNPushMsgPtr msg = m_pushMsg;
    if (!msg->isMsgValid() || m_disableProcessPushMessage) {
        // processState is still none here, so the feedback leaves out the view record. The empty
        // callback also drops the previous one, which therefore does not get this message's
        // answer.
        sendPushFeedback(msg, {});
        return;
    }
    postEvent(RNPushMessageWillShowNotification, msg);
    // The application is asked again because the message's appState is too coarse: it is 3 for
    // every state but the background, so an inactive client would pass for an active one and get
    // an alert.
    if (platform::ui::Application::shared().applicationState() == platform::ui::ApplicationState::Active) {
        showAlert();
        return;
    }
    // Opened from outside the client: acted on at once.
    msg->processState = RNPushMsg::ProcessStateOpened;
    postEvent(RNPushMessageDidOpenNotification, msg);
}

void RemoteNotificationManager::showAlert()
{
    // A shown alert goes as with its cancel button, without its blocks.
    if (M9AlertView* old = m_alertView.data())
        old->dismissWithClickedButtonIndex(old->cancelButtonIndex(), false);
    m_alertView.clear();

    auto* alert = new M9AlertView(u"提醒"_s, m_pushMsg->alertMsg);
    const QPointer<M9AlertView> self(alert);
    // The buttons act on the manager's message at the time of the tap; an
    // alert that was replaced does nothing.
    const auto answer = [this, self](int processState, const char* event) {
        if (m_alertView != self)
            return;
        // Cleared before the event, so listeners see no alert in alertView() and may bring up
        // another one.
        m_alertView.clear();
        if (!m_pushMsg)
            return;
        m_pushMsg->processState = processState;
        postEvent(event, m_pushMsg);
    };
    alert->addCancelButtonWithTitle(u"取消"_s, [answer](int, const QString&) {
        answer(RNPushMsg::ProcessStateCancelled, RNPushMessageDidCancelNotification);
    });
    const QString label = m_pushMsg->actionLabel.isEmpty() ? u"查看"_s : m_pushMsg->actionLabel;
    alert->addButtonWithTitle(label, [answer](int, const QString&) {
        answer(RNPushMsg::ProcessStateOpened, RNPushMessageDidOpenNotification);
    });
    // Set before show(), since answer ignores an alert that is not the registered one.
    m_alertView = alert;
    alert->show();
}

void RemoteNotificationManager::postEvent(const char* name, const RNPushMsgPtr& msg)
{
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(name), this, {{QString::fromUtf8(RNPushMessageObjectKey), QVariant::fromValue(msg)}});
}

void RemoteNotificationManager::sendPushFeedback(const RNPushMsgPtr& msg, FeedbackCallback completion)
{
    // Stored before the null check: a call without a message sends nothing but still replaces the
    // callback.
    m_completionCallback = std::move(completion);
    if (!msg)
        return;
    PushExtend::sendRemoteNotificationFeedbackWithPushID(DataCenter::sharedCenter(), msg->pushID, msg->pushType,
                                                         msg->appState, msg->needsDetail);
    // A missing video id is passed as an empty text rather than "0"; vid 42 is passed as "42".
    LogCenterInitExtend::loggingAppPushCallBackWithVid(msg->vid >= 1 ? QString::number(msg->vid) : QString(u""_s),
                                                       msg->pushID);
    // The two calls above go out for every message, but a view is logged only for one that was
    // opened, not for one cancelled or refused.
    if (msg->processState != RNPushMsg::ProcessStateOpened)
        return;
    const QString aid = QString::number(msg->aid);
    const QString vid = QString::number(msg->vid);
    if (msg->pushType == 1)
        LogCenterInitExtend::loggingPushViewPushUpdateWithAid(aid, vid, msg->pushID);
    else
        LogCenterInitExtend::loggingPushViewPushContentWithAid(aid, vid, msg->pushID);
}

void RemoteNotificationManager::onNotificationDidGetRemoteNotificationFeedback(const platform::Notification& note)
{
    if (!m_completionCallback)
        return;
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    // The callback stays set: the next feedback replaces it. A copy is
    // called, so that it may send the next feedback itself.
    const FeedbackCallback callback = m_completionCallback;
    // An absent response or a return code other than 0 reaches the callback as an invalid
    // QVariant.
    callback(response && response->returnCode == 0 ? response->responseData : QVariant());
}
