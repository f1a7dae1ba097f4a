#pragma once
// A write to a file held inside the system call: a named pipe stands where
// the code under test writes a file, filled up beforehand, so that a write
// into it waits in the kernel until the test lets bytes through. The kernel
// is the witness (/proc shows the system call a thread is in), not a clock:
// a test waits until a thread of the code under test is inside that write,
// then does what must wait for the write, and lets the bytes through once
// that returned or its thread waits on a lock (a futex wait), whichever
// comes first. What went through the pipe is what the code wrote; the bytes
// the test filled in do not count. Linux only.
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class HeldFileWrite {
public:
    // Makes the pipe at `path` (which must not exist) and fills it.
    explicit HeldFileWrite(const QString& path);
    ~HeldFileWrite();
    HeldFileWrite(const HeldFileWrite&) = delete;
    HeldFileWrite& operator=(const HeldFileWrite&) = delete;

    bool ok() const { return m_fd >= 0 && m_prefilled > 0; }
    // Whether the thread of this process named `threadName` is inside a
    // write into the pipe.
    bool writerInside(const std::string& threadName) const;

    // From the first time `go` answers true, lets every byte through, until
    // the holder goes.
    void letThroughOnce(std::function<bool()> go);
    // Bytes the code under test has written into the pipe so far.
    long long written() const;

    // The calling thread, for threadWaitsOnLock.
    static pid_t currentThread();
    // Whether the thread waits in a futex (a lock, a condition).
    static bool threadWaitsOnLock(pid_t thread);

private:
    QString m_path;
    int m_fd = -1;
    long long m_prefilled = 0;
    long long m_read = 0;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

} // namespace testing_support
