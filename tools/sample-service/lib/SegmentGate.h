#pragma once
// A gate on the answers for the catalogue's video segments (the ".ts" files
// of routes/media.cpp, which live channels play too): while it is closed a
// segment's answer waits, so a client that started a video has its
// playlist but no picture of it yet, for as long as a test needs. Playlists,
// MP4 files (adverts, downloads) and everything else are answered as ever.
//
// A gate left closed opens by itself after kLongestClose, so a forgotten one
// cannot hold the service; a service that stops opens it for good, so no
// held answer keeps its connection thread (and the stop) waiting.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sample {

class SegmentGate {
public:
    static constexpr std::chrono::seconds kLongestClose{60};

    // Closes it: segments asked for from now on wait until the next open()
    // (kLongestClose at most from this call).
    void close();
    // Opens it: every waiting answer goes on.
    void open();
    // Opens it for good, until reset(): for a stop.
    void shutDown();
    // Open again and taking closes, as a new service's gate (at a start).
    void reset();

    // Returns once the gate is open; at once when it is.
    void passThrough();

    bool closed() const;
    // How many answers wait at the gate now.
    int waiting() const;

private:
    bool closedLocked(std::chrono::steady_clock::time_point now) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_closed = false;
    bool m_shutDown = false;
    std::chrono::steady_clock::time_point m_opensBy;
    unsigned m_openings = 0;
    int m_waiting = 0;
};

} // namespace sample
