#pragma once
// What the client asked of its service and got no answer to (a request of
// the start, a page's first list, the login with the stored account) is
// kept here and asked again once the service answers again: when any
// request of the client gets an answer (the same witness the pictures use
// for a service that is back), or when the network comes back. So a client
// started in an outage becomes whole when the service returns.
//
// Each kept ask is one call of its owner, named by the owner and a name: a
// second keep of the same name replaces the first. The owner keeps it again
// when it fails again, and drops it when it is answered or no longer wanted
// (a cancel, a logout, a page that goes). An ask sent again because the
// service answered, and failing again, is not sent on the next answer (that
// answer may come from another host): it waits for the pause below.
//
// While asks are kept and nothing answers, the oldest one is sent again
// after a pause that grows from kFirstPause to kLongestPause: a service
// back after a long outage is found even when nothing else asks it.
//
// Main thread only, but for serviceAnswered(), which any thread may call.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class NimbServiceRecovery : public m9::GuardedSingleton<NimbServiceRecovery> {
    friend class m9::GuardedSingleton<NimbServiceRecovery>;

public:
    static constexpr double kFirstPause = 2;
    static constexpr double kLongestPause = 30;

    static NimbServiceRecovery& shared() { return sharedInstance(); }

    // Asks `ask` again once the service answers again or the network comes
    // back; an ask whose owner is gone is dropped unasked.
    void keep(const platform::GuardRef& owner, const QString& name, std::function<void()> ask);
    // The ask was answered, or is no longer wanted.
    void drop(const platform::GuardRef& owner, const QString& name);
    // The end of an ask: kept when the service gave no answer, else dropped.
    void settle(const platform::GuardRef& owner, const QString& name, bool unanswered, std::function<void()> ask);
    // Every ask of that owner goes (a page that goes, a logout).
    void dropAll(const platform::GuardRef& owner);
    bool isKept(const platform::GuardRef& owner, const QString& name) const;
    int keptCount() const { return int(m_asks.size()); }
    // The pause before the oldest ask is sent again, while nothing answers.
    double pause() const { return m_pause; }

    // A request of the client got an answer from a service (any status).
    // Any thread: the kept asks are sent on the main thread.
    static void serviceAnswered();

private:
    NimbServiceRecovery();
    ~NimbServiceRecovery();

    struct Ask {
        platform::GuardRef owner;
        QString name;
        std::function<void()> call;
        // Sent again on an answer and failed again: waits for the pause.
        bool waitsForPause = false;
    };

    void answered();
    void networkChanged();
    // Sends every kept ask (all of them, or only those that do not wait
    // for the pause), each once; they are kept again when they fail again.
    void sendAgain(bool all);
    void sendOldest();
    void schedulePause();
    void stopPauseWhenEmpty();
    std::vector<Ask>::iterator find(const platform::GuardRef& owner, const QString& name);

    std::vector<Ask> m_asks;
    // Asks sent on an answer and not dropped since: kept again, they wait.
    std::vector<std::pair<const void*, QString>> m_sentOnAnswer;
    // Whether asks are kept: read by the threads that read answers.
    std::atomic<bool> m_waiting{false};
    double m_pause = kFirstPause;
    platform::RepeatingTimer m_pauseTimer;
    platform::ObserverToken m_networkObserver;
    platform::Guard m_guard;
};
