/*
 * Appends records to a current property-list file and uploads stored records from the first file
 * of the folder. A self-renewing timer calls addDMDelayedLogToLogQueue, which loads that file and
 * queues one request per record; a status of 200 to 399 takes the head entry off the file and asks
 * for more. The current path is shared by the process under its own lock, while each object
 * rewrites files under m_fileLock. Naming and listing come from DMLogManager, so both classes work
 * in the same folder.
 */
#include "modules/LogCenter/Senders/DMDelayedLogManager.h"
#include "modules/LogCenter/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/LogItem.h"
#include "modules/LogCenter/Senders/DMLogManager.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>

namespace {
std::mutex g_currentFileLock;
QString g_currentFile;

// Takes no lock itself: the callers already hold m_fileLock, which is not recursive. Unreadable
// content, or content that is not a list, gives an empty list.
QVariantList entriesOf(const QString& path)
{
    const auto content = platform::plist::readFile(path);
    return content ? content->toList() : QVariantList();
}
} // namespace

DMDelayedLogManager::DMDelayedLogManager() : m_logQueue(std::make_shared<NimbNetworkQueue>())
{
    m_logQueue->setMaxConcurrentOperationCount(1);
    m_logQueue->go();
    // The path is process-wide, so a new object moves the appends of every object to a fresh file.
    renewCurrentFile();
    scheduleToSendDMDelayedLog();
}

DMDelayedLogManager::~DMDelayedLogManager()
{
    // Goes first, so that a timer or request block that still runs during the teardown returns
    // without touching the object.
    m_guard.invalidate();
    unscheduleToSendDMDelayedLog();
    m_logQueue->cancelAllOperations();
}

void DMDelayedLogManager::sendDMLog(const std::shared_ptr<LogItem>& item)
{
    if (item)
        appendDMDelayedLogToTheCurrentFile(item->toDictionary());
}

void DMDelayedLogManager::startTracker()
{
    m_logQueue->setSuspended(false);
    scheduleToSendDMDelayedLog();
}

void DMDelayedLogManager::stopTracker()
{
    m_logQueue->setSuspended(true);
    unscheduleToSendDMDelayedLog();
}

bool DMDelayedLogManager::isTrackerStarted() const
{
    return !m_logQueue->isSuspended();
}

void DMDelayedLogManager::scheduleToSendDMDelayedLog()
{
    // Dropping the pending timer first keeps a single chain of timers, however often this is
    // called. The interval is read again on each turn, so a changed setting counts from the next
    // one.
    unscheduleToSendDMDelayedLog();
    addDMDelayedLogToLogQueue();
    const platform::GuardRef guard = m_guard.ref();
    m_period = platform::performAfterDelay(this, ConfigurationCenter::sharedCenter().uploadTimeInterval(),
                                           [this, guard] {
                                               if (guard)
                                                   scheduleToSendDMDelayedLog();
                                           });
}

void DMDelayedLogManager::unscheduleToSendDMDelayedLog()
{
    if (m_period)
        platform::Scheduler::shared().cancel(m_period);
    m_period = 0;
}

void DMDelayedLogManager::addDMDelayedLogToLogQueue()
{
    // Requests still in the queue stand for entries still in the file; loading it now would queue
    // those records a second time.
    if (m_logQueue->requestsCount() > 0)
        return;
    const QString path = loadFirstFilePath();
    if (path.isNull())
        return;
    for (const auto& item : loadDMDelayedLogsOfFile(path))
        sendDMDelayedLog(item, path);
}

void DMDelayedLogManager::sendDMDelayedLog(const std::shared_ptr<LogItem>& item, const QString& filePath)
{
    if (m_logQueue->isSuspended()
        || ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable)
        return;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(item->toLogURL()));
    LogCenter::changeNimbUserAgent(*request);
    request->setNumberOfTimesToRetryOnTimeout(item->numberOfTimesToRetryOnTimeout);
    request->setUserInfo({{QStringLiteral("RequestUserInfoFilePathKey"), filePath}});
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    // Serves completion and failure alike, so the status alone decides. The raw pointer is
    // captured because a shared one, stored in the request's own block, would keep the request
    // alive.
    auto done = [this, guard, raw, filePath] {
        if (!guard)
            return;
        const int status = raw->responseStatusCode();
        if (status < 200 || status > 399)
            return;
        removeFirstDMDelayedLogItemFromFile(filePath);
        platform::performAfterDelay(this, 0, [this, guard] {
            if (guard)
                addDMDelayedLogToLogQueue();
        });
    };
    request->setCompletionBlock(done);
    request->setFailedBlock(done);
    m_logQueue->addOperation(request);
}

void DMDelayedLogManager::appendDMDelayedLogToTheCurrentFile(const QVariantMap& stored)
{
    std::lock_guard lock(m_fileLock);
    const QString path = currentFile();
    QVariantList entries = entriesOf(path);
    entries.append(stored);
    platform::plist::writeFileOrWarn(lcLogCenter(), path, entries);
    // The 100th entry still goes into this file; the record after it starts the next one.
    if (entries.size() >= kFileLimit)
        renewCurrentFile();
}

std::vector<std::shared_ptr<LogItem>> DMDelayedLogManager::loadDMDelayedLogsOfFile(const QString& filePath)
{
    std::lock_guard lock(m_fileLock);
    const QVariantList entries = entriesOf(filePath);
    std::vector<std::shared_ptr<LogItem>> items;
    QVariantList kept;
    for (const QVariant& entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (auto item = LogItem::logItemByParsingDictionary(entry.toMap())) {
            items.push_back(item);
            kept.append(entry);
        }
    }
    // The file is brought in line with the returned records, because removal works by position: of
    // 5 entries with 2 unrestorable, 3 are written back.
    if (items.empty())
        QFile::remove(filePath);
    else if (kept.size() != entries.size())
        platform::plist::writeFileOrWarn(lcLogCenter(), filePath, kept);
    return items;
}

void DMDelayedLogManager::removeFirstDMDelayedLogItemFromFile(const QString& filePath)
{
    std::lock_guard lock(m_fileLock);
    QVariantList entries = entriesOf(filePath);
    // Covers the last entry as well as a file that is already empty or gone.
    if (entries.size() < 2) {
        QFile::remove(filePath);
        return;
    }
    entries.removeFirst();
    platform::plist::writeFileOrWarn(lcLogCenter(), filePath, entries);
}

QString DMDelayedLogManager::currentFile()
{
    std::lock_guard lock(g_currentFileLock);
    return g_currentFile;
}

void DMDelayedLogManager::renewCurrentFile()
{
    // The path is built before the lock is taken, which keeps the folder access outside it.
    const QString path = DMLogManager::getFilePathByFileName(DMLogManager::getFileNameByCurrentDate());
    std::lock_guard lock(g_currentFileLock);
    g_currentFile = path;
}

QString DMDelayedLogManager::loadFirstFilePath()
{
    const QStringList names = DMLogManager::loadFileNames();
    return names.isEmpty() ? QString() : DMLogManager::getFilePathByFileName(names.first());
}
