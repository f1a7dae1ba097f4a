#pragma once
// Witnesses that the HTTP requests of the process, and those of the
// client's request engine, have ended, for tests that check nothing more
// arrives once they have (header only: the tests that use them link the
// request module, and the data centre for the engine's; the support library
// does not).
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "support/TestEnvironment.h"

namespace testing_support {

// Whether every request started so far, and every one that work already
// posted to the main thread starts, has ended with its reports handled on
// the main thread. Requests waiting in a suspended queue never started: they
// do not count.
inline bool networkRequestsEnded()
{
    platform::mainthread::drain();
    if (NimbHTTPRequest::unfinishedRequestCount() > 0)
        return false;
    platform::mainthread::drain(); // the reports posted as the last ones ended
    return NimbHTTPRequest::unfinishedRequestCount() == 0;
}

// Runs the main loop until networkRequestsEnded(); whether it came within the limit.
inline bool runUntilNetworkRequestsEnd(int timeoutMs = 5000)
{
    return runUntil([] { return networkRequestsEnded(); }, timeoutMs);
}

// Moves the virtual clock on by `seconds`, but only while no request of the
// process is in flight, for waits that advance time in steps until
// something shows: requests time out on the same clock, and steps taken
// while a real exchange is slow (a busy machine) would time it out and send
// it again. Whether the clock moved.
inline bool advanceWhileRequestsRest(double seconds)
{
    if (!networkRequestsEnded())
        return false;
    platform::Scheduler::shared().advance(seconds);
    return true;
}

// Whether the client's request engine has no request running or waiting.
inline bool requestEngineIdle()
{
    auto& engine = NetRequestManager::sharedManager();
    return engine.getCurrentNetRequestCount() == 0 && engine.waitingCount() == 0;
}

// Runs the main loop until every request of the request engine sent so far,
// and every one that work already posted to the main thread sends, has ended
// with its answer handled (or was cancelled): an answer not handled by then
// never comes. Whether the engine came idle within the limit.
inline bool runUntilRequestsEnd(int timeoutMs = 10000)
{
    platform::mainthread::drain();
    const bool idle = runUntil(requestEngineIdle, timeoutMs);
    platform::mainthread::drain();
    return idle;
}

} // namespace testing_support
