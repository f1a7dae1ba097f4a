#include "modules/Utility/Classes/Additions/Dispatch.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shutdown.h"

#include <memory>
#include <mutex>

namespace Dispatch {

namespace {

// The shared pool of background workers: created on first use, drained and
// joined with the queue stage of the shutdown order, created again later.
class BackgroundPool {
public:
    static BackgroundPool& shared()
    {
        static auto* pool = new BackgroundPool; // the shutdown order refers to it
        return *pool;
    }

    void add(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue)
            m_queue = std::make_unique<platform::OperationQueue>(4);
        m_queue->addOperation(std::move(work));
    }

private:
    BackgroundPool()
    {
        platform::shutdown::addStep(platform::shutdown::Queues, "background pool", [this] { stop(); });
    }

    void stop()
    {
        std::unique_ptr<platform::OperationQueue> queue;
        {
            std::lock_guard lock(m_mutex);
            queue.swap(m_queue);
        }
        if (!queue)
            return;
        // Work may wait for the main thread (performSelectorInGCDMainThread):
        // serve it while waiting.
        platform::mainthread::serveWhile([&] { return queue->operationCount() > 0; }, "the background pool");
        queue.reset();
    }

    std::mutex m_mutex;
    std::unique_ptr<platform::OperationQueue> m_queue;
};

} // namespace

void performSelectorInGCDThread(std::function<void()> work)
{
    if (!work)
        return;
    BackgroundPool::shared().add(std::move(work));
}

void performSelectorInGCDMainThread(const std::function<void()>& work)
{
    if (work)
        platform::mainthread::sync(work);
}

} // namespace Dispatch
