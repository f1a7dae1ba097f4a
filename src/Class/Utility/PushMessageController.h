#pragma once
// Turns an opened or cancelled push message into what the user sees: the
// store page of an update, an activity page, the personal centre's
// subscriptions, a video, an album's detail page or a live channel. It
// listens to the push manager's three events and acts by the message's push
// type; for every message it acts on it first has the manager send the
// feedback. The application creates one at launch. Pages are reached
// through PromotionPages, promotion links through ActivityZoneUtility.
// Nothing is shown when a message cannot be acted on. Main thread only.
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/MessageCenter/MessageCenter/RNPushMsg.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariant>

#include <memory>

class PushMessageController {
public:
    PushMessageController();
    ~PushMessageController();
    PushMessageController(const PushMessageController&) = delete;
    PushMessageController& operator=(const PushMessageController&) = delete;

    void prepareForRemoteNotification(const RNPushMsgPtr& msg);
    void actionWithRemoteNotification(const RNPushMsgPtr& msg);
    void cancelWithRemoteNotification(const RNPushMsgPtr& msg);

    void onAPNsVersionUpdate(const RNPushMsgPtr& msg);
    void onAPNsActivity(const RNPushMsgPtr& msg);
    void onAPNsNotiVideoUpdate(const RNPushMsgPtr& msg);
    void onAPNsNotiVideoUpdateCancel(const RNPushMsgPtr& msg);
    void onAPNsNotiChannelUpdate(const RNPushMsgPtr& msg);
    void onAPNsNotiGustyEvent(const RNPushMsgPtr& msg);
    void onAPNsNotiLiveVideo(const RNPushMsgPtr& msg);

    // The store's web page of an item: "https://<AppStoreHost>/cn/app/id<item>?mt=8".
    static QString appStoreAddress(const QString& itemID);
    // A type-1 message's item id when it is all digits, else the client's own.
    static QString storeItemID(const RNPushMsg& msg);
    // Acts on the feedback answer of an activity message.
    static void performActivityAnswer(const QVariant& answer);

    void requestVideoInfo(const QString& cid, const QString& albumId, const QString& videoId);
    void requestLiveVideoInfo(int tvId);
    void onRequestingLiveVideoInfoFinish(const platform::Notification& note);
    bool parseLiveVideoData(const QVariant& data);

    // The live channel of the latest type-6 message (null before one).
    std::shared_ptr<LiveVideoItem> apnsLiveVideoItem() const { return m_apnsLiveVideoItem; }
    int liveRequestID() const { return m_liveRequestID; }

private:
    void sendFeedback(const RNPushMsgPtr& msg);

    std::shared_ptr<LiveVideoItem> m_apnsLiveVideoItem;
    int m_liveRequestID = 0;
    int m_liveTvId = 0;
    platform::ObserverToken m_willShow, m_didOpen, m_didCancel, m_liveObserver;
};

// The older push class, of which only the shared object is used: the home
// page reads the focus position a push asks for; no push sets it, so it
// stays -1.
class Notifications : public m9::PlainSingleton<Notifications> {
    friend class m9::PlainSingleton<Notifications>;

public:
    long focusVideoIndex() const { return m_focusVideoIndex; }

private:
    Notifications() = default;
    ~Notifications() = default;
    long m_focusVideoIndex = -1;
};
