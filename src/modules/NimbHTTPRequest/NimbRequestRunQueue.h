#pragma once
// Starts queued requests, at most `width` at a time, in the order they were
// added. Nothing waits for a request: starting one hands it to the request
// thread, and a request that ends starts the next from its own end. So no
// thread of the queue exists, and none can hang on a loop that has stopped.
//
// Any thread may call it. Its lock comes after a request's own lock (a
// request ends with its lock held) and is never held while a request is
// started, cancelled or told about its end.
//
// A running request keeps the queue alive until it ends, so that a queue
// whose owner let go still starts nothing new but lets its running
// requests end.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class NimbRequestRunQueue : public std::enable_shared_from_this<NimbRequestRunQueue> {
public:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    static std::shared_ptr<NimbRequestRunQueue> create(int width);
    NimbRequestRunQueue(const NimbRequestRunQueue&) = delete;
    NimbRequestRunQueue& operator=(const NimbRequestRunQueue&) = delete;

    // Queues a request; it starts once a place is free and `dependency` (if
    // any) has ended. `onEnd` runs once when the request has ended or was
    // dropped before it started (on the thread where that happened).
    EntryPtr add(const NimbHTTPRequest::Ptr& request, const EntryPtr& dependency = {},
                 std::function<void()> onEnd = {});

    void setSuspended(bool suspended);
    bool isSuspended() const;
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // Drops every request not started yet (their `onEnd` runs); the running
    // ones go on.
    void dropWaiting();
    // Requests waiting or running.
    int operationCount() const;

private:
    explicit NimbRequestRunQueue(int width) : m_width(width) {}
    void startReady();
    void ended(const EntryPtr& entry);

    mutable std::mutex m_mutex;
    std::deque<EntryPtr> m_waiting;
    int m_running = 0;
    int m_width;
    bool m_suspended = false;
};
