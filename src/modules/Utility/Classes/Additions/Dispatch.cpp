#include "modules/Utility/Classes/Additions/Dispatch.h"

#include "platform/foundation/MainThread.h"

#include <QThread>
#include <QThreadPool>

namespace Dispatch {

void performSelectorInGCDThread(std::function<void()> work)
{
    if (!work)
        return;
    QThreadPool::globalInstance()->start(std::move(work), QThread::HighPriority);
}

void performSelectorInGCDMainThread(const std::function<void()>& work)
{
    if (work)
        platform::mainthread::sync(work);
}

} // namespace Dispatch
