#pragma once
// The advert manager: decides from the server switches and the network
// whether a type of advert may load, sends advert requests through the
// Data center, turns replies into advert records and announces them
// ("ASAdvertManagerNotificationAdRequestFinished"), limits how long a
// pre-roll advert may take to be shown ("ASAdvertManagerNotificationAdvertExit"),
// fetches the start-up picture, and tracks adverts: the advert server's own
// addresses as GET requests on its tracking queue (one request at a time),
// the pingbacks of outside measurement services through their reporters.
//
// One shared manager for the process (defaultAdvertManager), installed as
// the ASAdvertManager service by the program. Owned by the main thread.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASMeasurementReporters.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class NimbNetworkQueue;

class ASAdvertManagerImpl : public ASAdvertManager, public m9::PlainSingleton<ASAdvertManagerImpl> {
    friend class m9::PlainSingleton<ASAdvertManagerImpl>;

public:
    static std::shared_ptr<ASAdvertManagerImpl> defaultAdvertManager() { return sharedInstance(); }

    // From the configuration's switches and network state; types above 3 may always load (with a network).
    static bool shouldLoadAdvertOfType(int type);
    bool shouldLoadAdvert(int type) const override { return shouldLoadAdvertOfType(type); }
    void requestAdvertInfo(const AdRequestItem& request) override;
    void requestAdvertInfoDidFinished(const ResponseItemPtr& response);
    // Forget the kept request of the type (its reply is still announced), or all of them.
    void cancelAdvertRequestWithAdvertType(int type);
    void cancelAdvertRequest();
    // The pre-roll time check: without a pre-roll exposure since the request,
    // posts "ASAdvertManagerNotificationAdvertExit" and forgets the pre-roll request.
    void cancelOadAdvertRequest();

    void startRequestInitADPic() override;
    void initADPicRequestFinished(const ResponseItemPtr& response);
    void initADPicRequestFailed(const ResponseItemPtr& response);
    void cancelInitADPicRequest();
    ASAdvertItemPtr ADPicItem() const { return m_ADPicItem; }
    void setADPicItem(const ASAdvertItemPtr& item) { m_ADPicItem = item; }

    void postAdvertTrack(const ASAdvertItemPtr& item, int trackType) override;

    // The tracking queue and one GET on it; `failed` runs on the main thread
    // when the request fails (not after the manager has gone).
    std::shared_ptr<NimbNetworkQueue> getAdvertManagerNetWorkQueue() const { return m_trackingQueue; }
    void sendTrackingRequest(const QUrl& address, std::function<void()> failed = {});
    ASMeasurementReporter& firstReporter() { return m_firstReporter; }
    ASEventMeasurementReporter& secondReporter() { return m_secondReporter; }

    // For tests and diagnostics.
    QList<std::shared_ptr<AdRequestItem>> keptRequests() const { return m_keptRequests; }
    bool isPreRollLoading() const;
    int initPicRequestID() const { return m_initPicRequestID; }

private:
    ASAdvertManagerImpl();
    ~ASAdvertManagerImpl() override;

    std::shared_ptr<NimbNetworkQueue> m_trackingQueue;
    ASMeasurementReporter m_firstReporter;
    ASEventMeasurementReporter m_secondReporter;
    QList<std::shared_ptr<AdRequestItem>> m_keptRequests;
    mutable std::mutex m_preRollLock;
    bool m_preRollLoading = false;
    quint64 m_preRollCheck = 0; // the scheduled time check, 0 when none
    int m_initPicRequestID = 0;
    ASAdvertItemPtr m_ADPicItem;
    platform::Guard m_guard;
};
