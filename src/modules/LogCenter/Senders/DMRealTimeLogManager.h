#pragma once
// Sends records at once, one request at a time, while started and online. A
// record it cannot send goes back to the Log center with the real-time bit
// cleared: playing and life-cycle records then fall to the stored queue,
// quality, search and score-wall records are dropped.
//
// Thread: the main thread owns the sender; request callbacks arrive there.
#include "modules/LogCenter/LogSender.h"
#include "platform/foundation/Guard.h"

#include <deque>
#include <memory>

class NimbHTTPRequest;

class DMRealTimeLogManager : public DMLogSender {
public:
    DMRealTimeLogManager();
    ~DMRealTimeLogManager() override;

    void sendDMLog(const std::shared_ptr<LogItem>& item) override;
    void startTracker() override;
    // Cancels the request in flight (its record comes back through the
    // failure) and hands back every waiting record.
    void stopTracker() override;
    bool isTrackerStarted() const { return m_isTrackerStarted; }

    void sendNextDMRealTimeLog();
    void sendDMDelayedLog(const std::shared_ptr<LogItem>& item);
    void sendDMDelayedLogs();

    std::size_t waitingCount() const { return m_logItems.size(); }
    bool hasRequestInFlight() const { return m_logRequest != nullptr; }

private:
    void sendDMRealTimeLogRequestDidReturn(NimbHTTPRequest& request, const std::shared_ptr<LogItem>& item);

    bool m_isTrackerStarted = false;
    std::shared_ptr<NimbHTTPRequest> m_logRequest;
    std::deque<std::shared_ptr<LogItem>> m_logItems;
    platform::Guard m_guard;
};
