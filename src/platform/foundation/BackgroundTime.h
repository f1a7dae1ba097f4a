#pragma once
// Background execution time: what the application holds to go on running
// after it has left the screen. Each request names an expiry handler; a
// request is held until it is ended or its time runs out. The time of a
// request runs for the budget (600 s of the platform clock by default) from
// the moment it is asked for; then its expiry handler runs on the main
// thread. `expireNow` runs every held request's handler at once (the shell's
// and the tests' way to say the time is up).
//
// Thread rule: begin, end and the queries may be called from any thread;
// handlers run on the main thread (or on the thread that calls expireNow),
// without the lock held.
#include <functional>
#include <map>
#include <mutex>

namespace platform {

using BackgroundTaskIdentifier = unsigned long long;
inline constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

class BackgroundTime {
public:
    static BackgroundTime& shared();

    // Asks for background time; answers the id to end it with.
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    // Gives the time back; an id not held (or the invalid one) does nothing.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    bool isHeld(BackgroundTaskIdentifier identifier) const;
    int heldCount() const;

    double budgetSeconds() const;
    void setBudgetSeconds(double seconds);

    // Runs the expiry handler of every request held now, in the order asked.
    void expireNow();

private:
    BackgroundTime() = default;
    void expire(BackgroundTaskIdentifier identifier);

    struct Held {
        std::function<void()> handler;
        unsigned long long timer = 0;
    };
    mutable std::mutex m_mutex;
    std::map<BackgroundTaskIdentifier, Held> m_held;
    BackgroundTaskIdentifier m_next = 1;
    double m_budget = 600.0;
};

} // namespace platform
