#pragma once
// Work that one thread posts to the main thread (mainthread::async), held
// back and handed over together. While a HeldPosts lives on a thread, the
// work that thread posts waits in a list of the thread's own, in order,
// until releaseHeldPosts() or the end of the outermost holder hands all of
// it over with one wake-up of the main thread. A thread that reports several
// events during one stretch of work holds them until it is about to wait, so
// that the main thread runs while this thread waits instead of taking a
// processor from it at every report. mainthread::sync() hands the held work
// over before its own.
#include <chrono>

namespace platform::mainthread {

class HeldPosts {
public:
    HeldPosts();
    ~HeldPosts();
    HeldPosts(const HeldPosts&) = delete;
    HeldPosts& operator=(const HeldPosts&) = delete;
};

// Hands the calling thread's held work to the main thread; nothing when it
// holds none.
void releaseHeldPosts();
// How long the calling thread's oldest held work has been waiting; zero when
// it holds none.
std::chrono::steady_clock::duration heldPostsAge();

} // namespace platform::mainthread
