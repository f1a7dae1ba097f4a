#pragma once
// A descriptor that a thread waiting in poll() watches, made readable from
// any thread to wake it. Raising it again before it is cleared adds no
// second wake; clearing it never blocks.

namespace platform {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // What the waiting thread watches for reading.
    int fd() const { return m_fd; }
    void raise();
    void clear();

private:
    int m_fd = -1;
};

} // namespace platform
