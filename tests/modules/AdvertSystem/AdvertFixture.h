#pragma once
// The advert system against the sample service: the service is the advert
// server, the network is Wi-Fi, adverts of every type are switched on, the
// real advert manager is the installed one, and the tracking log of the
// service starts empty.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/adverts.h"
#include "support/TestEnvironment.h"

#include <QList>
#include <QVariantMap>

#include <string>
#include <vector>

class AdvertFixture : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::mainthread::drain();
        sample::adverts::reset();
        ConfigurationCenter& c = ConfigurationCenter::sharedCenter();
        c.setIsLoadAdvert(true);
        c.setIsShowVideoAdvert(true);
        c.setIsShowPauseAdvert(true);
        c.setIsShowBannerAdvert(true);
        c.setMaxLoadOadAdvertTime(60);
        manager = ASAdvertManagerImpl::defaultAdvertManager();
        platform::Services::root().install<ASAdvertManager>(manager);
        m_announced = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), nullptr,
            [this](const platform::Notification& note) { announced.append(note.userInfo); });
        m_exits = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(ASAdvertManagerNotificationAdvertExit), nullptr,
            [this](const platform::Notification&) { ++exits; });
    }
    void TearDown() override
    {
        sample::adverts::releaseStalls();
        m_announced.reset();
        m_exits.reset();
        manager.reset();
        SampleServiceFixture::TearDown();
    }

    // Waits until the service has logged `count` tracking hits. The last
    // hits follow the real player's progress through an advert, not only a
    // local request, and beside eight busy processes they were seen to come
    // after more than runUntil's five seconds: this wait has fifteen.
    static bool waitForHits(size_t count)
    {
        return testing_support::runUntil([count] { return sample::adverts::trackingHits().size() >= count; },
                                         15000);
    }
    // Waits until the tracking requests under way have arrived (the
    // manager's tracking queue has none left), then answers the names hit.
    std::vector<std::string> settledHits() const
    {
        platform::mainthread::drain();
        const auto queue = manager->getAdvertManagerNetWorkQueue();
        EXPECT_TRUE(testing_support::runUntil([&] { return queue->requestsCount() == 0; }))
            << "tracking requests are still under way";
        platform::mainthread::drain();
        return sample::adverts::trackingNames();
    }
    // The adverts of the last announcement.
    ASAdvertItemList lastAdverts() const
    {
        return announced.isEmpty() ? ASAdvertItemList()
                                   : announced.last()
                                         .value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertInfo))
                                         .value<ASAdvertItemList>();
    }
    static AdRequestItem requestOfType(int type)
    {
        AdRequestItem request;
        request.setAdvertType(type);
        request.categoryID = QStringLiteral("2002");
        request.videoID = QStringLiteral("300145");
        return request;
    }

    std::shared_ptr<ASAdvertManagerImpl> manager;
    QList<QVariantMap> announced;
    int exits = 0;

private:
    platform::ObserverToken m_announced;
    platform::ObserverToken m_exits;
};
