#pragma once
// The stored queue of the Log center. Records wait in memory by kind and are
// written in batches of property-list files to the "dmlog" folder of the
// offline data folder (10 records per batch, or 1.0 s after the last record
// while the queue is stopped, or at each period and at the stop). While
// started and online it uploads one record per request, the newest file
// first and within a file in arrival order, and removes each record from its
// file once the sink has accepted it. Batches survive restarts.
//
// A record the sink keeps refusing with a client error (4xx other than 408
// and 429) is dropped after kMaxClientRefusals refusals and counted as
// discarded, so that it cannot hold back its file and every older file.
//
// Thread: the main thread owns the queue; files are written whole and
// renamed into place.
#include "modules/LogCenter/LogSender.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class NimbNetworkQueue;

class DMLogManager : public DMLogSender {
public:
    static constexpr int kBatchSize = 10;
    static constexpr double kStoppedWriteDelay = 1.0;
    static constexpr int kMaxClientRefusals = 3;

    DMLogManager();
    ~DMLogManager() override;

    void sendDMLog(const std::shared_ptr<LogItem>& item) override;
    void startTracker() override;
    void stopTracker() override;
    bool isTrackerStarted() const { return m_startDMTrack; }

    void saveLogItem(const std::shared_ptr<LogItem>& item);
    // Writes the memory batches of user actions, then of playing records.
    void saveAllCachedLogItem();
    void saveCachingLogsToFileWithLogType(int kind);
    // Writes the stored forms to a new file (even none); answers its name.
    QString createNewLogFileWithLogItems(const std::vector<std::shared_ptr<LogItem>>& items);

    void scheduleToSendDMLog();
    void unscheduleToSendDMLog();
    void judgeToSendNextDMLog();
    // Removes the head record of the current file; false when that failed.
    bool removeFirstLogItem();
    // Removes the first `n` entries of the current file in one rewrite (the
    // file itself when nothing is left); false when that failed.
    bool removeLeadingLogItems(qsizetype n);

    const QString& currentLogFileName() const { return m_currentLogFileName; }
    bool isSendingDMLog() const { return m_isSendingDMLog; }
    int cachedCount(int kind) const;

    static QString getLogPath();
    static QString getFilePathByFileName(const QString& name);
    static QString getFileNameByCurrentDate();
    // The batch names of the folder in upload order reversed: the last is
    // drained first. Set-aside and half-written files are not listed.
    static QStringList loadFileNames();
    // The ordering of loadFileNames: true when `a` sorts before `b`.
    static bool fileNameLessThan(const QString& a, const QString& b);

private:
    void reloadCurrentLogFileName();
    void sendDMOnlineLog(const std::shared_ptr<LogItem>& item, const QVariantMap& stored);
    void logOnLineRequestDidFinishOrFailed(int status, const QVariantMap& stored);
    void removeHalfWrittenFiles();
    // The entries of the batch file at `path` (none when it is missing or
    // damaged). A file that still holds the bytes last read or written here
    // is not parsed again, so draining a file parses it once, not once per
    // record; anything else that rewrote or appended to it changes its bytes.
    QVariantList readEntries(const QString& path);
    bool writeEntries(const QString& path, const QVariantList& entries);
    void rememberEntries(const QString& path, const QByteArray& bytes, const QVariantList& entries);

    std::shared_ptr<NimbNetworkQueue> m_dmQueue;
    QString m_currentLogFileName;
    bool m_startDMTrack = false;
    std::mutex m_fileLock;
    bool m_isSendingDMLog = false;
    std::map<int, std::vector<std::shared_ptr<LogItem>>> m_temCachedLogDict;
    bool m_failedToRemoveFirstLogItem = false;
    std::map<int, platform::TimerId> m_delayedWrites;
    platform::TimerId m_period = 0;
    // The stored form of the record last refused with a client error, and
    // how often in a row.
    QVariantMap m_refusedRecord;
    int m_refusals = 0;
    // The file last read or written by readEntries/writeEntries.
    QString m_knownPath;
    QByteArray m_knownBytes;
    QVariantList m_knownEntries;
    platform::Guard m_guard;
};
