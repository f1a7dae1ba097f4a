#pragma once
// The sample service as the client's service: the bundle's service base
// pointed at an address for a while, and a fixture that starts the sample
// service for each test and leaves the request engine idle afterwards.
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "support/RequestWaits.h"
#include "support/TestEnvironment.h"

#include <QString>

#include <optional>

#include <gtest/gtest.h>

// Makes `base` the bundle's service base and loads the configuration from it
// for its life; then puts the earlier base back and loads that again.
class ServiceBaseOverride {
public:
    explicit ServiceBaseOverride(const QString& base) : m_previous(platform::Bundle::main().serviceBase())
    {
        platform::Bundle::main().setServiceBase(base);
        ConfigurationCenter::sharedCenter().load();
    }
    ~ServiceBaseOverride()
    {
        platform::Bundle::main().setServiceBase(m_previous);
        ConfigurationCenter::sharedCenter().load();
    }
    ServiceBaseOverride(const ServiceBaseOverride&) = delete;
    ServiceBaseOverride& operator=(const ServiceBaseOverride&) = delete;

private:
    QString m_previous;
};

// Whether every request of the process has ended with its answer handled:
// the engine's and those sent on their own (queues of pings, of tracking
// hits, of pictures, of uploads). One look; see
// SampleServiceFixture::allRequestsEnded() for the wait.
inline bool noRequestsLeft()
{
    return testing_support::networkRequestsEnded() && testing_support::requestEngineIdle()
        && testing_support::networkRequestsEnded();
}

// Each test in a fresh home against a sample service of its own. A test
// ends with the request engine idle and the answers posted to the main
// thread delivered, before the earlier service base comes back and the
// service stops. Work still posted when the test ends runs first, so that
// requests it sends (a network change sends the pending start-up requests)
// end against this service too.
class SampleServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        m_base.emplace(QString::fromStdString(service.baseUrl()));
    }
    void TearDown() override
    {
        testing_support::runUntilRequestsEnd();
        m_base.reset();
    }
    // Whether the request engine came idle: every request sent so far has
    // ended, answered or failed.
    static bool waitUntilEngineIdle()
    {
        return testing_support::runUntil(testing_support::requestEngineIdle);
    }

    // Whether every request sent so far, and every one that work already
    // posted to the main thread sends, has ended with its answer handled:
    // a request not on the service by then was never asked.
    static bool requestsEnded()
    {
        return testing_support::runUntilRequestsEnd();
    }

    // Runs the main loop until noRequestsLeft(); whether it came within the limit.
    static bool allRequestsEnded(int timeoutMs = 5000) { return testing_support::runUntil(noRequestsLeft, timeoutMs); }

    testing_support::TemporaryHome home;
    sample::SampleService service;

private:
    std::optional<ServiceBaseOverride> m_base;
};
