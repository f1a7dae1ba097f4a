/*
 * Tracks requests for background time in a map from id to expiry handler and timer. Beginning a
 * request stores its entry and schedules expire after the current budget; ending it erases the
 * entry and cancels the timer. The mutex guards the map, the id counter and the budget, and is
 * released before the scheduler or a handler is called, because handlers usually come back in to
 * end their request.
 */
#include "platform/foundation/BackgroundTime.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"

#include <vector>

namespace platform {

BackgroundTime& BackgroundTime::shared()
{
    static auto* made = [] {
        auto* time = new BackgroundTime; // lives for the process; emptied with the services
        shutdown::addStep(shutdown::Services, "background time", [time] {
            std::lock_guard lock(time->m_mutex);
            // A timer that still fires after this finds no entry, and expire returns. The id
            // counter is not reset, so an old id cannot match a later request.
            time->m_held.clear();
            time->m_budget = 600.0;
        });
        return time;
    }();
    return *made;
}

BackgroundTaskIdentifier BackgroundTime::beginBackgroundTask(std::function<void()> expirationHandler)
{
    BackgroundTaskIdentifier id;
    double budget;
    {
        std::lock_guard lock(m_mutex);
        id = m_next++;
        // The entry goes in before the timer is scheduled, so that even a very short budget finds
        // a request to expire.
        m_held[id].handler = std::move(expirationHandler);
        budget = m_budget;
    }
    const auto timer = Scheduler::shared().schedule(budget, [this, id] { expire(id); }, this);
    std::lock_guard lock(m_mutex);
    // The request may have ended while the lock was open. Looking it up with find, not with [],
    // keeps an ended request from coming back as an empty entry.
    if (auto found = m_held.find(id); found != m_held.end())
        found->second.timer = timer;
    return id;
}

void BackgroundTime::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    unsigned long long timer = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(identifier);
        if (found == m_held.end())
            return;
        timer = found->second.timer;
        m_held.erase(found);
    }
    if (timer)
        Scheduler::shared().cancel(timer);
}

bool BackgroundTime::isHeld(BackgroundTaskIdentifier identifier) const
{
    std::lock_guard lock(m_mutex);
    return m_held.count(identifier) != 0;
}

int BackgroundTime::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_held.size());
}

double BackgroundTime::budgetSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_budget;
}

void BackgroundTime::setBudgetSeconds(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_budget = seconds;
}

void BackgroundTime::expire(BackgroundTaskIdentifier identifier)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(identifier);
        if (found == m_held.end())
            return;
        // This timer has run, so a later endBackgroundTask has nothing to cancel.
        found->second.timer = 0;
        // Copied, because the handler may end the request and so destroy the stored function while
        // it is running.
        handler = found->second.handler;
    }
    // The handler is expected to end the request; it stays held until then.
    if (handler)
        handler();
}

void BackgroundTime::expireNow()
{
    // The ids are collected first, since handlers erase entries during the loop. Ids only grow and
    // the map is sorted by them, which gives the order asked; requests begun by a handler are not
    // included.
    std::vector<BackgroundTaskIdentifier> ids;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, held] : m_held)
            ids.push_back(id);
    }
    for (const auto id : ids) {
        unsigned long long timer = 0;
        {
            std::lock_guard lock(m_mutex);
            if (auto found = m_held.find(id); found != m_held.end())
                timer = found->second.timer;
        }
        // Without the cancel the handler could run a second time when the budget runs out.
        if (timer)
            Scheduler::shared().cancel(timer);
        expire(id);
    }
}

} // namespace platform
