#pragma once
// Keeps the HTTP client's shared request thread busy until the holder goes,
// so that work posted to it (a cancel) and the network events of its
// requests wait meanwhile (header only: the tests that use it link the
// request module; the support library does not).
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <future>

namespace testing_support {

class RequestThreadHold {
public:
    RequestThreadHold()
    {
        auto released = m_release.get_future().share();
        nimbRequestThreadLoop().post([this, released] {
            m_holding = true;
            released.wait();
        });
        blockUntil([this] { return m_holding.load(); });
    }
    ~RequestThreadHold() { m_release.set_value(); }
    RequestThreadHold(const RequestThreadHold&) = delete;
    RequestThreadHold& operator=(const RequestThreadHold&) = delete;
    bool holding() const { return m_holding; }

private:
    std::promise<void> m_release;
    std::atomic<bool> m_holding{false};
};

} // namespace testing_support
