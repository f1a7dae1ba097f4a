#pragma once
// The Log center with its real senders against the sample service's
// statistics sink, on virtual time.
#include "LogFixture.h"
#include "SampleService.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/Senders/DMLogManager.h"
#include "modules/LogCenter/Senders/DMRealTimeLogManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "routes/statistics.h"
#include "support/RequestWaits.h"

#include <QDir>

#include <optional>

class DeliveryFixture : public LogFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        sample::statistics::reset();
        LogFixture::SetUp();
        pointed.emplace(QString::fromStdString(service.baseUrl()));
        ConfigurationCenter::sharedCenter().setUploadTimeInterval(60);
        auto& center = LogCenter::sharedCenter();
        center.setDMManager(std::make_unique<DMLogManager>());
        center.setDMRealTimeLogManager(std::make_unique<DMRealTimeLogManager>());
        stored = static_cast<DMLogManager*>(center.dmManager());
        realTime = static_cast<DMRealTimeLogManager*>(center.dmRealTimeLogManager());
    }
    void TearDown() override
    {
        auto& center = LogCenter::sharedCenter();
        center.setDMRealTimeLogManager(nullptr);
        center.setDMManager(nullptr);
        testing_support::runUntilNetworkRequestsEnd(); // the senders' cancelled requests have ended
        pointed.reset();
        service.stop();
        LogFixture::TearDown();
    }
    // Runs the event loop and what falls due now until `done`, for at most 5 s.
    static bool pump(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return testing_support::runUntil(
            [&] {
                platform::Scheduler::shared().runDue();
                return done();
            },
            timeoutMs);
    }
    // Waits until what falls due now has run and every request it sent has
    // ended with its answer handled: a request that should not happen has
    // shown up by then.
    static void settle()
    {
        EXPECT_TRUE(pump(noRequestsLeft)) << "requests are still under way";
    }
    static std::vector<sample::statistics::Received> actions()
    {
        return sample::statistics::receivedWithPathSuffix("/mc.gif");
    }
    static std::string param(const sample::statistics::Received& r, const std::string& key)
    {
        auto found = r.params.find(key);
        return found == r.params.end() ? std::string() : found->second;
    }
    // The record counts of the batch files, oldest name first.
    static std::vector<int> batchSizes()
    {
        std::vector<int> sizes;
        for (const QString& name : DMLogManager::loadFileNames())
            sizes.push_back(int(platform::plist::readFile(DMLogManager::getFilePathByFileName(name))->toList().size()));
        return sizes;
    }

    sample::SampleService service;
    std::optional<ServiceBaseOverride> pointed;
    DMLogManager* stored = nullptr;
    DMRealTimeLogManager* realTime = nullptr;
};
