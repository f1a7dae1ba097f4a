#pragma once
// A file-based sender for records with the delayed bit: each record's stored
// form is appended to the current file of the stored queue's folder (a new
// file after 100 entries); every period the oldest file's records are queued
// as requests, and each accepted request removes the head entry of its file.
// The Log center creates none; it is complete for a client that wants one.
//
// Thread: the main thread owns it; the file lock guards each file rewrite.
#include "modules/LogCenter/LogSender.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <vector>

class NimbNetworkQueue;

class DMDelayedLogManager : public DMLogSender {
public:
    static constexpr int kFileLimit = 100;

    // Starts its queue and its period at once.
    DMDelayedLogManager();
    ~DMDelayedLogManager() override;

    void sendDMLog(const std::shared_ptr<LogItem>& item) override;
    void startTracker() override;
    void stopTracker() override;
    bool isTrackerStarted() const;

    void scheduleToSendDMDelayedLog();
    void unscheduleToSendDMDelayedLog();
    void addDMDelayedLogToLogQueue();
    void sendDMDelayedLog(const std::shared_ptr<LogItem>& item, const QString& filePath);
    void appendDMDelayedLogToTheCurrentFile(const QVariantMap& stored);
    // The restorable records of the file; a file without any is deleted and
    // one with some unrestorable entries is rewritten without them.
    std::vector<std::shared_ptr<LogItem>> loadDMDelayedLogsOfFile(const QString& filePath);
    void removeFirstDMDelayedLogItemFromFile(const QString& filePath);
    void startToSendDMDelayedLog() {}

    // The path of the file records are appended to (one for the process).
    static QString currentFile();
    static void renewCurrentFile();
    // The oldest file of the folder, or a null text.
    static QString loadFirstFilePath();

private:
    std::shared_ptr<NimbNetworkQueue> m_logQueue;
    std::mutex m_fileLock;
    platform::TimerId m_period = 0;
    platform::Guard m_guard;
};
