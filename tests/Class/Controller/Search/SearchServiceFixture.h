#pragma once
// The search tests' base: the sample service on 127.0.0.1 as the open-API
// server, a home folder and a response cache of the test's own, Wi-Fi up.
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/endpoints.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

class SearchServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::endpoints::resetRequests();
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    }
    void TearDown() override
    {
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        ConfigurationCenter::sharedCenter().load();
    }

    testing_support::TemporaryHome home;
    sample::SampleService service;
    QString previousCachePath;
};
