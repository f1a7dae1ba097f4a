/*
 * Wraps a Linux eventfd: raise adds one to its counter, making it readable, and a single read in
 * clear resets it to zero.
 */
#include "platform/foundation/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

WakeSignal::WakeSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeSignal::raise()
{
    const uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeSignal::clear()
{
    uint64_t count = 0;
    // With nothing raised, the non-blocking read fails with EAGAIN and the loop ends.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace platform
