#pragma once
// A witness that the HTTP requests of the process have ended, for tests that
// check nothing more arrives once they have (header only: the tests that use
// it link the request module; the support library does not).
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/MainThread.h"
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

} // namespace testing_support
