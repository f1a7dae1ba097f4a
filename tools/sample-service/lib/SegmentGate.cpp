#include "SegmentGate.h"

namespace sample {

void SegmentGate::close()
{
    std::lock_guard lock(m_mutex);
    if (m_shutDown)
        return;
    m_closed = true;
    m_opensBy = std::chrono::steady_clock::now() + kLongestClose;
}

void SegmentGate::open()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = false;
        ++m_openings;
    }
    m_opened.notify_all();
}

void SegmentGate::shutDown()
{
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true; // no close() from now on
    }
    open();
}

void SegmentGate::reset()
{
    std::lock_guard lock(m_mutex);
    m_shutDown = false;
    m_closed = false;
}

void SegmentGate::passThrough()
{
    std::unique_lock lock(m_mutex);
    if (!closedLocked(std::chrono::steady_clock::now()))
        return;
    // An answer that waited goes on at the next opening, even when the gate
    // closed again before it woke.
    const unsigned openings = m_openings;
    const auto opensBy = m_opensBy;
    ++m_waiting;
    m_opened.wait_until(lock, opensBy, [&] { return m_openings != openings; });
    --m_waiting;
}

bool SegmentGate::closed() const
{
    std::lock_guard lock(m_mutex);
    return closedLocked(std::chrono::steady_clock::now());
}

int SegmentGate::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

bool SegmentGate::closedLocked(std::chrono::steady_clock::time_point now) const
{
    return m_closed && now < m_opensBy;
}

} // namespace sample
