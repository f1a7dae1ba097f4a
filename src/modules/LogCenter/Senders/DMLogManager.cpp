/*
 * Collects records in memory by kind, writes them as batch files and uploads them one at a time.
 * sendDMLog leads to saveLogItem, and a full batch, a delay, a period or a stop turns the batch
 * into a file. judgeToSendNextDMLog takes the head record of the current file and sendDMOnlineLog
 * requests it; the answer either removes that entry and calls for the next one, or leaves it for a
 * later period. m_currentLogFileName names the file being drained, null meaning that one must be
 * chosen, and m_isSendingDMLog holds back a second upload.
 */
#include "modules/LogCenter/Senders/DMLogManager.h"
#include "modules/LogCenter/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/LogItem.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/JSONObject/NonJSONObject.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace {

// Shared by the process, so two names made within the same microsecond still differ.
std::atomic<int> g_fileCounter{0};

void count(const char* counter, qlonglong delta = 1)
{
    DebugCenterLogCenter::addToCounter(QString::fromLatin1(counter), delta);
}

// What a crash may leave of a batch being written: the temporary beside it,
// or the set-aside copy of a damaged file.
bool isLeftover(const QString& name)
{
    // Matches "1700000000.123456-7.tmp" but not the finished batch "1700000000.123456-7", which
    // has nothing after its counter.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]+-[0-9]+\\..+$"));
    return pattern.match(name).hasMatch() || name.endsWith(QLatin1String(".damaged"));
}

// A file that is already gone counts as removed, so its absence is not taken for a failure to be
// retried.
bool removeFileIfPresent(const QString& path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

bool isAccepted(int status)
{
    return status >= 200 && status <= 399;
}

// A client error that will not change by waiting.
bool isLastingRefusal(int status)
{
    // 408 (timeout) and 429 (too many requests) may pass with time, so they are treated like a 5xx
    // and do not count towards dropping the record.
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

} // namespace

DMLogManager::DMLogManager() : m_dmQueue(std::make_shared<NimbNetworkQueue>())
{
    m_dmQueue->setMaxConcurrentOperationCount(1);
    m_dmQueue->go();
    removeHalfWrittenFiles();
}

DMLogManager::~DMLogManager()
{
    // Invalidated first, so that a block run by the cancelling below finds the guard false and
    // leaves the object alone.
    m_guard.invalidate();
    platform::cancelPreviousPerformRequests(this);
    m_dmQueue->cancelAllOperations();
}

void DMLogManager::removeHalfWrittenFiles()
{
    const QDir folder(getLogPath());
    for (const QString& name : folder.entryList(QDir::Files))
        if (isLeftover(name) && !name.endsWith(QLatin1String(".damaged")))
            QFile::remove(folder.filePath(name));
}

void DMLogManager::sendDMLog(const std::shared_ptr<LogItem>& item)
{
    count("delayedLogReceived");
    qCDebug(lcLogCenter) << "statistics record kept for sending";
    saveLogItem(item);
}

void DMLogManager::saveLogItem(const std::shared_ptr<LogItem>& item)
{
    if (!item)
        return;
    count("delayedLogCached");
    const int kind = item->logType;
    auto& batch = m_temCachedLogDict[kind];
    batch.push_back(item);
    // The tenth record writes the batch at once, started or not. A delayed write still pending
    // then finds an empty batch and makes no file, or writes the records that came since.
    if (int(batch.size()) >= kBatchSize) {
        saveCachingLogsToFileWithLogType(kind);
        return;
    }
    // While started, the period writes the batches, so no timer is needed.
    if (m_startDMTrack)
        return;
    auto& pending = m_delayedWrites[kind];
    // Each record restarts the delay of its kind: records at 0.0 s and 0.6 s are written together
    // at 1.6 s.
    if (pending)
        platform::Scheduler::shared().cancel(pending);
    const platform::GuardRef guard = m_guard.ref();
    pending = platform::performAfterDelay(this, kStoppedWriteDelay, [this, guard, kind] {
        if (!guard)
            return;
        m_delayedWrites[kind] = 0;
        saveCachingLogsToFileWithLogType(kind);
    });
}

void DMLogManager::saveAllCachedLogItem()
{
    saveCachingLogsToFileWithLogType(LogItem::KindUserAction);
    saveCachingLogsToFileWithLogType(LogItem::KindPlaying);
}

void DMLogManager::saveCachingLogsToFileWithLogType(int kind)
{
    auto found = m_temCachedLogDict.find(kind);
    if (found == m_temCachedLogDict.end())
        return;
    // An empty batch makes no file, so the periodic and delayed calls can come at any moment.
    if (!found->second.empty())
        createNewLogFileWithLogItems(found->second);
    found->second = {};
}

QString DMLogManager::createNewLogFileWithLogItems(const std::vector<std::shared_ptr<LogItem>>& items)
{
    // The name is new for each batch, so an existing file is never extended here. If no record
    // passes the test below, the file holds an empty list and is deleted when judgeToSendNextDMLog
    // reaches it.
    const QString name = getFileNameByCurrentDate();
    QVariantList forms;
    for (const auto& item : items) {
        const QVariantMap stored = item->toDictionary();
        // A form a property list cannot hold loses its record, not the batch.
        if (!NonJSONObject::hasNonJSONObject(stored))
            forms.append(stored);
    }
    platform::plist::writeFileOrWarn(lcLogCenter(), getFilePathByFileName(name), forms);
    return name;
}

void DMLogManager::startTracker()
{
    // Set before scheduling, because judgeToSendNextDMLog, called from there at once, returns
    // while the flag is false.
    m_startDMTrack = true;
    m_dmQueue->setSuspended(false);
    scheduleToSendDMLog();
}

void DMLogManager::stopTracker()
{
    m_startDMTrack = false;
    m_dmQueue->setSuspended(true);
    // Writes what is in memory now, since the period that would otherwise do it ends with the next
    // call.
    saveAllCachedLogItem();
    unscheduleToSendDMLog();
}

void DMLogManager::scheduleToSendDMLog()
{
    unscheduleToSendDMLog();
    // Writing comes before choosing, so the fresh batches are already in the folder when a file is
    // picked. A file that is partly drained is still carried on with first.
    saveAllCachedLogItem();
    judgeToSendNextDMLog();
    const double period = ConfigurationCenter::sharedCenter().uploadTimeInterval();
    const platform::GuardRef guard = m_guard.ref();
    m_period = platform::performAfterDelay(this, period, [this, guard] {
        if (guard)
            scheduleToSendDMLog();
    });
}

void DMLogManager::unscheduleToSendDMLog()
{
    if (m_period)
        platform::Scheduler::shared().cancel(m_period);
    m_period = 0;
}

int DMLogManager::cachedCount(int kind) const
{
    auto found = m_temCachedLogDict.find(kind);
    return found == m_temCachedLogDict.end() ? 0 : int(found->second.size());
}

void DMLogManager::reloadCurrentLogFileName()
{
    const QStringList names = loadFileNames();
    m_currentLogFileName = names.isEmpty() ? QString() : names.last();
}

void DMLogManager::judgeToSendNextDMLog()
{
    for (;;) {
        // The head entry was already dealt with but could not be taken off its file. It has to go
        // before anything else is sent, or the same record would be uploaded again.
        if (m_failedToRemoveFirstLogItem && !removeFirstLogItem())
            return;
        if (!m_startDMTrack || ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable
            || m_isSendingDMLog || m_dmQueue->requestsCount() > 0)
            return;
        if (m_currentLogFileName.isNull()) {
            reloadCurrentLogFileName();
            if (m_currentLogFileName.isNull())
                return;
        }
        const QString path = getFilePathByFileName(m_currentLogFileName);
        const QVariantList entries = readEntries(path);
        if (entries.isEmpty()) {
            // Returning when the file cannot be deleted keeps the loop from choosing the same
            // empty file forever.
            if (!removeFileIfPresent(path))
                return;
            m_currentLogFileName = QString();
            continue;
        }
        // Entries this client cannot restore leave their file, all those
        // in front of the first record in one rewrite.
        qsizetype unreadable = 0;
        for (const QVariant& entry : entries) {
            if (entry.typeId() == QMetaType::QVariantMap) {
                const QVariantMap stored = entry.toMap();
                if (auto item = LogItem::logItemByParsingDictionary(stored)) {
                    // A record is sent only from the head of its file, because removeFirstLogItem
                    // later removes by position. With two unrestorable entries in front of a good
                    // one, the count reaches 2, both are removed in one rewrite, and the next turn
                    // of the loop sends the good one.
                    if (unreadable > 0)
                        break;
                    sendDMOnlineLog(item, stored);
                    return;
                }
            }
            ++unreadable;
        }
        if (!removeLeadingLogItems(unreadable))
            return;
    }
}

void DMLogManager::sendDMOnlineLog(const std::shared_ptr<LogItem>& item, const QVariantMap& stored)
{
    // Stays set until the answer arrives, even across a stop and a new start, so the record is not
    // queued twice.
    m_isSendingDMLog = true;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(item->toLogURL()));
    LogCenter::changeNimbUserAgent(*request);
    request->setNumberOfTimesToRetryOnTimeout(item->numberOfTimesToRetryOnTimeout);
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    // The stored form travels with the block so that a refusal can be matched to its record. The
    // request is captured raw, since a shared pointer in its own block would keep it alive.
    auto done = [this, guard, raw, stored] {
        if (guard)
            logOnLineRequestDidFinishOrFailed(raw->responseStatusCode(), stored);
    };
    request->setCompletionBlock(done);
    request->setFailedBlock(done);
    m_dmQueue->addOperation(request);
}

void DMLogManager::logOnLineRequestDidFinishOrFailed(int status, const QVariantMap& stored)
{
    bool next = false;
    if (isAccepted(status)) {
        count("delayedLogSent");
        m_refusals = 0;
        next = removeFirstLogItem();
    } else if (isLastingRefusal(status)) {
        // Compared by content, as the record is restored from its file for each attempt. Three 400
        // answers for one record count 1, 2, 3 and drop it; another refused record starts again at
        // 1. A 500 in between leaves the count as it is.
        m_refusals = stored == m_refusedRecord ? m_refusals + 1 : 1;
        m_refusedRecord = stored;
        if (m_refusals >= kMaxClientRefusals) {
            m_refusals = 0;
            m_refusedRecord.clear();
            count("logCenterDiscarded");
            next = removeFirstLogItem();
        } else {
            // Forgetting the file makes the next period choose anew, starting with the newest
            // batch. As next stays false, nothing is retried before then.
            m_currentLogFileName = QString();
        }
    } else {
        // The record stays at the head of its file for the next period.
        m_currentLogFileName = QString();
    }
    // Cleared before the next choice, which would return while it is set.
    m_isSendingDMLog = false;
    if (next) {
        const platform::GuardRef guard = m_guard.ref();
        // Run through the scheduler and not from the request's callback, because
        // judgeToSendNextDMLog gives up while the queue still counts a request.
        platform::performAfterDelay(this, 0, [this, guard] {
            if (guard)
                judgeToSendNextDMLog();
        });
    }
}

bool DMLogManager::removeFirstLogItem()
{
    return removeLeadingLogItems(1);
}

bool DMLogManager::removeLeadingLogItems(qsizetype n)
{
    // Without a current file there is nothing to retry later either.
    if (m_currentLogFileName.isNull() || n < 1)
        return false;
    const QString path = getFilePathByFileName(m_currentLogFileName);
    QVariantList entries = readEntries(path);
    // Takes off no more than the file holds, but at least one: n = 3 with 2 entries gives -2, and
    // n = 1 with an unreadable file gives -1.
    count("delayedLogCached", -qlonglong(std::min(n, std::max<qsizetype>(entries.size(), 1))));
    bool removed = false;
    {
        std::lock_guard lock(m_fileLock);
        // Once nothing would be left, the file goes and the name becomes null, so the next choice
        // picks the newest file. Otherwise the name stays and the rest of this file follows.
        if (entries.size() <= n) {
            removed = removeFileIfPresent(path);
            if (removed)
                m_currentLogFileName = QString();
        } else {
            entries.remove(0, n);
            removed = writeEntries(path, entries);
        }
    }
    // Written on success too, which clears the mark of an earlier failure.
    m_failedToRemoveFirstLogItem = !removed;
    return removed;
}

QVariantList DMLogManager::readEntries(const QString& path)
{
    const auto bytes = platform::readWholeFile(path);
    // The file is read on each call and only the parsing is spared; comparing all bytes notices a
    // change made elsewhere.
    if (bytes && path == m_knownPath && *bytes == m_knownBytes)
        return m_knownEntries;
    // Forgets the old entries before the early returns, so a missing or damaged file leaves none
    // behind.
    rememberEntries({}, {}, {});
    if (!bytes)
        return {};
    const auto content = platform::plist::parse(*bytes);
    if (!content) {
        // The empty answer makes judgeToSendNextDMLog delete whatever is still at this path and
        // move on to another file.
        platform::setDamagedFileAside(path);
        return {};
    }
    const QVariantList entries = content->toList();
    rememberEntries(path, *bytes, entries);
    return entries;
}

bool DMLogManager::writeEntries(const QString& path, const QVariantList& entries)
{
    const auto bytes = platform::plist::serialize(entries);
    if (!bytes || !platform::writeFileAtomically(path, *bytes))
        return false;
    // Remembered only after the write succeeded, so the kept bytes match the disk and the next
    // readEntries needs no parsing.
    rememberEntries(path, *bytes, entries);
    return true;
}

void DMLogManager::rememberEntries(const QString& path, const QByteArray& bytes, const QVariantList& entries)
{
    m_knownPath = path;
    m_knownBytes = bytes;
    m_knownEntries = entries;
}

QString DMLogManager::getLogPath()
{
    const QString path = AppInfoAdditions::offlineDataPath() + QStringLiteral("/dmlog");
    // Repeated on each call, so the folder exists again even if it was removed while the program
    // runs; an existing folder is left as it is.
    QDir().mkpath(path);
    return path;
}

QString DMLogManager::getFilePathByFileName(const QString& name)
{
    return getLogPath() + QLatin1Char('/') + name;
}

QString DMLogManager::getFileNameByCurrentDate()
{
    // Gives names such as "1700000000.123456-7": seconds with six decimals, then the counter,
    // which starts at 0 in each run.
    return QString::asprintf("%f-%d", DateAdditions::timeIntervalSince1970(), g_fileCounter.fetch_add(1));
}

bool DMLogManager::fileNameLessThan(const QString& a, const QString& b)
{
    const bool aDash = a.contains(QLatin1Char('-'));
    const bool bDash = b.contains(QLatin1Char('-'));
    // Names with a dash sort before those without, so a name without one comes last and is drained
    // first here, whatever its text.
    if (aDash != bDash)
        return aDash;
    if (!aDash)
        return a < b;
    // A comparison of text, not of numbers: "1700000000.500000-9" sorts before
    // "1700000001.000000-3" because the seconds differ first.
    return QString(a).remove(QLatin1Char('-')) < QString(b).remove(QLatin1Char('-'));
}

// DMLogManager takes the last name and DMDelayedLogManager the first, so a change of order affects
// both.
QStringList DMLogManager::loadFileNames()
{
    QStringList names;
    for (const QString& name : QDir(getLogPath()).entryList(QDir::Files))
        if (!isLeftover(name))
            names.append(name);
    std::stable_sort(names.begin(), names.end(), &DMLogManager::fileNameLessThan);
    return names;
}
