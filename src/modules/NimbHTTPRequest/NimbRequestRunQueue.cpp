/*
 * Requests wait in a deque under one lock. startReady() moves those that may run into a local list
 * and starts them once the lock is released; the finish handler set on each leads to ended(),
 * which frees the place and calls startReady() again. A change that can let a request run (an add,
 * a resume, a new width, a drop, an end) therefore finishes with a call of startReady().
 */
#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"

struct NimbRequestRunQueue::Entry {
    NimbHTTPRequest::Ptr request;
    EntryPtr dependency;
    std::function<void()> onEnd;
    bool ended = false; // guarded by the queue's lock
};

std::shared_ptr<NimbRequestRunQueue> NimbRequestRunQueue::create(int width)
{
    return std::shared_ptr<NimbRequestRunQueue>(new NimbRequestRunQueue(width));
}

NimbRequestRunQueue::EntryPtr NimbRequestRunQueue::add(const NimbHTTPRequest::Ptr& request,
                                                       const EntryPtr& dependency, std::function<void()> onEnd)
{
    auto entry = std::make_shared<Entry>();
    entry->request = request;
    entry->dependency = dependency;
    entry->onEnd = std::move(onEnd);
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(entry);
    }
    startReady();
    return entry;
}

void NimbRequestRunQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = suspended;
    }
    startReady();
}

bool NimbRequestRunQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void NimbRequestRunQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // A width of 0 or less would keep requests waiting for ever, so 0 or -3 becomes 1.
        m_width = std::max(1, count);
    }
    startReady();
}

int NimbRequestRunQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_width;
}

int NimbRequestRunQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size()) + m_running;
}

void NimbRequestRunQueue::dropWaiting()
{
    std::deque<EntryPtr> dropped;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but told outside it: an `onEnd` may call back into the queue,
        // and the mutex is not recursive.
        dropped.swap(m_waiting);
        for (const auto& entry : dropped)
            entry->ended = true;
    }
    for (const auto& entry : dropped)
        if (entry->onEnd)
            entry->onEnd();
    // A request waiting for a dropped one may start now.
    startReady();
}

void NimbRequestRunQueue::startReady()
{
    std::vector<EntryPtr> starting;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspended)
            return;
        // Places are counted as entries are picked: with width 3 and one running, at most two are
        // taken. An entry whose dependency has not ended is passed over and does not hold up those
        // behind it.
        for (auto it = m_waiting.begin(); it != m_waiting.end() && m_running < m_width;) {
            const EntryPtr& entry = *it;
            if (entry->dependency && !entry->dependency->ended) {
                ++it;
                continue;
            }
            // `entry` refers into the deque, so it is copied before the erase ends that reference.
            starting.push_back(entry);
            ++m_running;
            it = m_waiting.erase(it);
        }
    }
    for (const auto& entry : starting) {
        // The request holds its queue (and so its own entry) until it ends.
        entry->request->setFinishHandler([queue = shared_from_this(), entry] { queue->ended(entry); });
        entry->request->start();
    }
}

void NimbRequestRunQueue::ended(const EntryPtr& entry)
{
    {
        std::lock_guard lock(m_mutex);
        // A second report of the same end must not give back a second place.
        if (entry->ended)
            return;
        entry->ended = true;
        --m_running;
    }
    if (entry->onEnd)
        entry->onEnd();
    startReady();
}
