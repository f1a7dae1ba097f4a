/*
 * Routes push notifications to handlers chosen by the message's push type. The constructor
 * subscribes to the will-show, open and cancel events; the handlers send feedback and then go
 * through PromotionPages, the store address or ActivityZoneUtility. An activity waits for the
 * feedback's answer, which carries the address to open. A live channel needs a data request first:
 * its id, channel number and observer are kept as members until the matching answer arrives, and a
 * newer request replaces an older one.
 */
#include "Class/Utility/PushMessageController.h"

#include "Class/Utility/ActivityZoneUtility.h"
#include "Class/Utility/PromotionPages.h"
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

inline constexpr const char* kAPNsDetailEnterSource = "1000090001";

// Compares with '0' to '9' by range, so digits of other scripts are refused. Empty text also
// fails, which makes storeItemID fall back to the client's own id.
bool apnsIsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// The callbacks capture this, so the object has to stay at one address; the deleted copy
// operations see to that.
PushMessageController::PushMessageController()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_willShow = center.addObserver(QString::fromUtf8(RNPushMessageWillShowNotification), nullptr,
                                    [this](const platform::Notification& n) {
                                        prepareForRemoteNotification(pushMsgFromUserInfo(n.userInfo));
                                    });
    m_didOpen = center.addObserver(QString::fromUtf8(RNPushMessageDidOpenNotification), nullptr,
                                   [this](const platform::Notification& n) {
                                       actionWithRemoteNotification(pushMsgFromUserInfo(n.userInfo));
                                   });
    m_didCancel = center.addObserver(QString::fromUtf8(RNPushMessageDidCancelNotification), nullptr,
                                     [this](const platform::Notification& n) {
                                         cancelWithRemoteNotification(pushMsgFromUserInfo(n.userInfo));
                                     });
}

PushMessageController::~PushMessageController()
{
    // hasInstance() is asked first so that teardown does not call on a data centre that does not
    // exist.
    if (m_liveRequestID != 0 && DataCenter::hasInstance())
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_liveRequestID);
}

// Passes an empty callback, as the answer is not needed here. onAPNsActivity calls the manager
// directly because it does need it.
void PushMessageController::sendFeedback(const RNPushMsgPtr& msg)
{
    RemoteNotificationManager::sharedInstance().sendPushFeedback(msg, {});
}

void PushMessageController::prepareForRemoteNotification(const RNPushMsgPtr&) {}

void PushMessageController::actionWithRemoteNotification(const RNPushMsgPtr& msg)
{
    // The handlers below rely on this test: several of them dereference msg without checking it
    // again.
    if (!msg)
        return;
    switch (msg->pushType) {
    case 1:
        onAPNsVersionUpdate(msg);
        break;
    case 2:
        onAPNsActivity(msg);
        break;
    case 3:
    case 4:
        onAPNsNotiVideoUpdate(msg);
        break;
    case 5:
        onAPNsNotiGustyEvent(msg);
        break;
    case 6:
        onAPNsNotiLiveVideo(msg);
        break;
    case 7:
        // Channel updates: never valid, so never opened today.
        onAPNsNotiChannelUpdate(msg);
        break;
    default:
        break;
    }
}

void PushMessageController::cancelWithRemoteNotification(const RNPushMsgPtr& msg)
{
    // Only cancelled subscription updates get feedback.
    if (msg && (msg->pushType == 3 || msg->pushType == 4 || msg->pushType == 7))
        onAPNsNotiVideoUpdateCancel(msg);
}

QString PushMessageController::appStoreAddress(const QString& itemID)
{
    const QString host = platform::Bundle::main().stringForInfoDictionaryKey(u"AppStoreHost"_s);
    // Both values go in with a single arg() call, so a place marker inside the host text would not
    // be replaced by the item id.
    return u"https://%1/cn/app/id%2?mt=8"_s.arg(host, itemID);
}

QString PushMessageController::storeItemID(const RNPushMsg& msg)
{
    // The payload's id goes into an address: only a plain item number is taken.
    return apnsIsAllDigits(msg.appleID) ? msg.appleID : RNPushMsg::clientAppleID();
}

void PushMessageController::onAPNsVersionUpdate(const RNPushMsgPtr& msg)
{
    sendFeedback(msg);
    platform::ui::Application::shared().openURL(appStoreAddress(storeItemID(*msg)));
}

void PushMessageController::onAPNsActivity(const RNPushMsgPtr& msg)
{
    // The callback captures nothing and calls a static method, so an answer that comes after this
    // controller is gone can still be acted on.
    RemoteNotificationManager::sharedInstance().sendPushFeedback(msg, [](const QVariant& answer) {
        performActivityAnswer(answer);
    });
}

// Expects a list whose first entry is a dictionary with a "url"; later entries are ignored, and
// any other shape ends without showing a page.
void PushMessageController::performActivityAnswer(const QVariant& answer)
{
    if (!Shortcuts::isArray(answer))
        return;
    const QVariantList list = answer.toList();
    if (list.isEmpty() || !Shortcuts::isDictionary(list.first()))
        return;
    const QString url = Shortcuts::stringForKey(list.first().toMap(), u"url"_s);
    if (url.trimmed().isEmpty())
        return;
    // The scheme picks the route: the application's own schemes run as an activity action, web
    // addresses open in the internal web page, and other schemes are dropped.
    if (url.startsWith(u"qv:"_s) || url.startsWith(u"qumavideo:"_s))
        ActivityZoneUtility::sharedInstance()->doActionWithActivityZoneInfo(url, QString());
    else if (url.startsWith(u"http:"_s) || url.startsWith(u"https:"_s))
        ActivityZoneUtility::sharedInstance()->enterInternalWeb(url);
}

void PushMessageController::onAPNsNotiVideoUpdate(const RNPushMsgPtr& msg)
{
    sendFeedback(msg);
    // The subscriptions page is opened from the completion, so that it does not come up while the
    // player is still closing. The service is looked up again then, as the closing may take a
    // while.
    platform::service<PromotionPages>()->destroyVideoPlayer(
        [] { platform::service<PromotionPages>()->enterPersonalCenterSubscribePage(true); });
}

void PushMessageController::onAPNsNotiVideoUpdateCancel(const RNPushMsgPtr& msg)
{
    sendFeedback(msg);
    // With false only the update status is asked again; the player is left alone and no page is
    // opened.
    platform::service<PromotionPages>()->enterPersonalCenterSubscribePage(false);
}

void PushMessageController::onAPNsNotiChannelUpdate(const RNPushMsgPtr& msg)
{
    // The mark is set before the shared path runs, so it is already there when the subscriptions
    // page opens. That path also sends the feedback.
    platform::service<PromotionPages>()->setChannelVideosUpdatePushArrive(true);
    onAPNsNotiVideoUpdate(msg);
}

void PushMessageController::onAPNsNotiGustyEvent(const RNPushMsgPtr& msg)
{
    sendFeedback(msg);
    // Feedback goes out even without a category id, but a page is opened only with a positive one.
    if (msg->cid > 0)
        requestVideoInfo(QString::number(msg->cid), QString::number(msg->aid), QString::number(msg->vid));
}

// The album id decides the target: with "0" the player is presented at once, with "9" the player
// is closed and the detail page opens. toInt() gives 0 for text that is no number, so such an
// album id takes the player route.
void PushMessageController::requestVideoInfo(const QString& cid, const QString& albumId, const QString& videoId)
{
    const int aid = albumId.toInt();
    const VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(aid, videoId.toInt(), cid.toInt());
    const auto pages = platform::service<PromotionPages>();
    pages->closeAllPopUpViews();
    if (aid < 1) {
        pages->presentVideoPlayer(album, QMPlayerTypePushMessage, {});
        return;
    }
    // The page may be destroyed while the player closes. QPointer then turns null and the callback
    // opens nothing, where a raw pointer would dangle.
    const QPointer<platform::ui::ViewController> page(pages->selectedPage());
    pages->destroyVideoPlayer([page, album] {
        if (page)
            platform::service<PromotionPages>()->enterMidPageFromPush(page.data(), album,
                                                                      QString::fromUtf8(kAPNsDetailEnterSource));
    });
}

void PushMessageController::onAPNsNotiLiveVideo(const RNPushMsgPtr& msg)
{
    sendFeedback(msg);
    const qint64 tvId = Shortcuts::integerValue(QVariant(msg->ex1));
    // Limits the number before narrowing it: 3000000000 becomes 2147483647 instead of wrapping to
    // a negative id.
    if (tvId > 0)
        requestLiveVideoInfo(int(std::min<qint64>(tvId, INT_MAX)));
}

// Keeps one request at a time. The earlier one is cancelled, and m_liveTvId is stored for
// parseLiveVideoData, which needs it when the answer names no channel.
void PushMessageController::requestLiveVideoInfo(int tvId)
{
    auto& dc = DataCenter::sharedCenter();
    if (m_liveRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveRequestID);
    m_liveTvId = tvId;
    m_liveObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotLiveTVInfo), nullptr,
        [this](const platform::Notification& n) { onRequestingLiveVideoInfoFinish(n); });
    m_liveRequestID = LiveExtend::requestLiveTVInfoWithCount(dc, 0, 1, tvId, QString());
    // Id 0 stands for "no request pending" throughout this class, so there is no answer to listen
    // for.
    if (m_liveRequestID == 0)
        m_liveObserver.reset();
}

void PushMessageController::onRequestingLiveVideoInfoFinish(const platform::Notification& note)
{
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    // Only the answer to the push's own request: another page's live-TV
    // answer is of another channel.
    if (!response || !response->requestItem || response->requestItem->requestID != m_liveRequestID)
        return;
    // Cleared before the return code is tested, so a failed answer also ends the request and the
    // destructor has nothing left to cancel.
    m_liveObserver.reset();
    m_liveRequestID = 0;
    if (response->returnCode != 0 || !parseLiveVideoData(response->responseData))
        return;
    const auto pages = platform::service<PromotionPages>();
    pages->closeAllPopUpViews();
    pages->presentVideoPlayer(VideoAlbumVideoPlayer::videoAlbumWithLiveVideoItem(m_apnsLiveVideoItem),
                              QMPlayerTypeLive | QMPlayerTypePushMessage, {});
}

// The new item is stored only once it is filled, so an unusable answer keeps the previous one. If
// channel 42 was requested and the message has no id, the item gets tvId 42.
bool PushMessageController::parseLiveVideoData(const QVariant& data)
{
    if (!Shortcuts::isDictionary(data))
        return false;
    const QVariantMap channel = Shortcuts::dictionaryForKey(data.toMap(), u"tvMsg"_s);
    if (channel.isEmpty())
        return false;
    auto live = std::make_shared<LiveVideoItem>();
    live->fromDictionary(channel);
    // The guide's channel message may leave out its own id.
    if (live->tvId == 0)
        live->tvId = m_liveTvId;
    m_apnsLiveVideoItem = live;
    return true;
}
