/*
 * Records pass through a queue and one HTTP request at a time: sendDMLog appends a record and
 * starts sendNextDMRealTimeLog, and a finished request leads back there for the next record. A set
 * m_logRequest marks the sender as busy, so starting, finishing and cancelling all hinge on it.
 * The cached counter follows m_logItems by deltas, and a record in flight is no longer part of it.
 */
#include "modules/LogCenter/Senders/DMRealTimeLogManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/LogItem.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/MainThread.h"

namespace {

void countRealTime(const char* counter, qlonglong delta = 1)
{
    DebugCenterLogCenter::addToCounter(QString::fromLatin1(counter), delta);
}

bool online()
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

} // namespace

DMRealTimeLogManager::DMRealTimeLogManager()
{
    DebugCenterLogCenter::setRealTimeLogCached(*DebugCenter::debugCenterForLogCenter(), 0);
}

DMRealTimeLogManager::~DMRealTimeLogManager()
{
    // Invalidated before the cancel, so that a block run meanwhile cannot enter a manager that is
    // being destroyed.
    m_guard.invalidate();
    if (m_logRequest)
        m_logRequest->clearDelegatesAndCancel();
}

void DMRealTimeLogManager::sendDMLog(const std::shared_ptr<LogItem>& item)
{
    if (!item)
        return;
    countRealTime("realTimeLogReceived");
    if (m_isTrackerStarted && online()) {
        m_logItems.push_back(item);
        countRealTime("realTimeLogCached");
        sendNextDMRealTimeLog();
    } else {
        sendDMDelayedLog(item);
    }
}

void DMRealTimeLogManager::startTracker()
{
    m_isTrackerStarted = true;
}

void DMRealTimeLogManager::stopTracker()
{
    // Lowered before the cancel: a failure block that runs inside it then hands the queue back
    // instead of starting another request.
    m_isTrackerStarted = false;
    if (m_logRequest)
        m_logRequest->cancel();
    if (!m_logItems.empty())
        sendDMDelayedLogs();
}

void DMRealTimeLogManager::sendNextDMRealTimeLog()
{
    if (m_logRequest || m_logItems.empty())
        return;
    if (!m_isTrackerStarted || !online()) {
        sendDMDelayedLogs();
        return;
    }
    const std::shared_ptr<LogItem> item = m_logItems.front();
    auto request = NimbHTTPRequest::requestWithURL(QUrl(item->toLogURL()));
    request->setNumberOfTimesToRetryOnTimeout(item->numberOfTimesToRetryOnTimeout);
    LogCenter::changeNimbUserAgent(*request);
    // A raw pointer, because a shared one held by the request's own block would keep the request
    // alive in a cycle.
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    auto done = [this, guard, raw, item] {
        if (guard)
            sendDMRealTimeLogRequestDidReturn(*raw, item);
    };
    request->setCompletionBlock(done);
    request->setFailedBlock(done);
    m_logItems.pop_front();
    countRealTime("realTimeLogCached", -1);
    m_logRequest = request;
    request->startAsynchronous();
}

void DMRealTimeLogManager::sendDMRealTimeLogRequestDidReturn(NimbHTTPRequest& request,
                                                             const std::shared_ptr<LogItem>& item)
{
    const int status = request.responseStatusCode();
    // A redirect such as 302 counts as delivered; a 404 or a cancelled request sends the record
    // back.
    const bool accepted = !request.isCancelled() && status >= 200 && status <= 399;
    if (m_logRequest.get() == &request) {
        // The request is running this callback: let it go after this pass.
        platform::mainthread::async([finished = std::move(m_logRequest)] {});
        m_logRequest.reset();
    }
    if (accepted)
        countRealTime("realTimeLogSent");
    else
        sendDMDelayedLog(item);
    // m_logRequest is empty by now; were it still set, this call would return at once and the
    // queue would stall.
    sendNextDMRealTimeLog();
}

void DMRealTimeLogManager::sendDMDelayedLog(const std::shared_ptr<LogItem>& item)
{
    LogCenter::sharedCenter().rerouteUndeliveredRealTimeLog(item);
    countRealTime("realTimeLogForward");
}

void DMRealTimeLogManager::sendDMDelayedLogs()
{
    // Taken out first, so that a reroute which reaches this manager again cannot change the
    // sequence being walked. With 3 records waiting, the cached counter falls by 3 at the end.
    auto waiting = std::move(m_logItems);
    m_logItems.clear();
    for (const auto& item : waiting)
        sendDMDelayedLog(item);
    countRealTime("realTimeLogCached", -qlonglong(waiting.size()));
}
