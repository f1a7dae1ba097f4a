#pragma once
// Checks that an object's mutators run on the thread that owns it. The
// checks are on unless the build turns them off (NIMB_THREAD_CHECKS=OFF);
// a failed check stops the program with the name of the call, since it is a
// programming error that would otherwise show up as a rare race.
#include <atomic>
#include <thread>

namespace platform {

// The thread that owns an object; bound at construction and moved on
// explicitly (a stream moves to the loop that opens it).
class ThreadOwner {
public:
    ThreadOwner() : m_id(std::this_thread::get_id()) {}
    void bindToCurrentThread() { m_id = std::this_thread::get_id(); }
    void bindTo(std::thread::id id) { m_id = id; }
    bool isCurrent() const { return m_id.load() == std::this_thread::get_id(); }
    // Stops the program when called off the owner's thread (checks on).
    void check(const char* what) const
    {
#ifndef NIMB_NO_THREAD_CHECKS
        if (!isCurrent())
            fail(what);
#else
        (void)what;
#endif
    }

private:
    friend void checkMainThread(const char* what);
    [[noreturn]] static void fail(const char* what);
    std::atomic<std::thread::id> m_id;
};

// The same for objects that belong to the main thread (Qt's GUI thread),
// whichever thread made them: stops the program when called off it (checks
// on; nothing is checked while no application exists).
void checkMainThread(const char* what);

} // namespace platform
