/*
 * Qt's message handler is a plain function without a user pointer, so it finds the living capture
 * through one static atomic pointer, which has room for one capture at a time. The handler appends
 * under the capture's mutex, and lines() copies matches out under the same mutex.
 */
#include "support/LogCapture.h"

#include <atomic>
#include <mutex>

namespace testing_support {

struct LogCapture::Impl {
    // Kept only to be put back: collected messages are not passed on to it.
    QtMessageHandler previous = nullptr;
    mutable std::mutex mutex;
    std::vector<LoggedLine> lines;
};

namespace {

std::atomic<LogCapture::Impl*>& logCaptureCurrent()
{
    static std::atomic<LogCapture::Impl*> current{nullptr};
    return current;
}

void logCaptureHandle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture::Impl* capture = logCaptureCurrent();
    if (!capture)
        return;
    std::lock_guard lock(capture->mutex);
    capture->lines.push_back({type, QString::fromLatin1(context.category ? context.category : ""), message});
}

} // namespace

LogCapture::LogCapture() : d(std::make_unique<Impl>())
{
    // Set before the handler is installed, so that its first call already finds the capture.
    logCaptureCurrent() = d.get();
    d->previous = qInstallMessageHandler(&logCaptureHandle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(d->previous);
    logCaptureCurrent() = nullptr;
}

std::vector<LoggedLine> LogCapture::lines(QtMsgType type, const QString& categoryPrefix) const
{
    std::lock_guard lock(d->mutex);
    std::vector<LoggedLine> found;
    for (const LoggedLine& line : d->lines)
        if (line.type == type && line.category.startsWith(categoryPrefix))
            found.push_back(line);
    return found;
}

} // namespace testing_support
