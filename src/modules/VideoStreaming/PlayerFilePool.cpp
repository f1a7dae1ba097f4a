/*
 * Moves files into one folder under integer keys and keeps a record of their cost, so that a
 * delegate can have old ones evicted. The public calls check their input and queue the work;
 * registerFile and removeNow then change disk and records together on the single worker. A folder
 * must be set first, since until then additions are refused. Evictions are only chosen by
 * getExtraFilesViaKey and are deleted by removals queued afterwards.
 */
#include "modules/VideoStreaming/PlayerFilePool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <future>

PlayerFilePool::PlayerFilePool(const QString& name, unsigned countLimit, unsigned costLimit,
                               PlayerFilePoolDelegate* delegate)
    : m_poolName(name), m_countLimit(countLimit), m_costLimit(costLimit), m_delegate(delegate)
{
}

PlayerFilePool::~PlayerFilePool()
{
    // Queued operations hold a bare pointer to the pool, so none may still run once its members
    // go.
    m_queue.cancelAllOperations();
    m_queue.waitUntilAllOperationsAreFinished();
}

void PlayerFilePool::setPoolPath(const QString& path)
{
    // Only later paths use the new folder: files and records of an earlier one are neither moved
    // nor reset.
    QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return;
    if (!info.exists())
        QDir().mkpath(path);
    std::lock_guard lock(m_mutex);
    m_filePath = path;
}

QString PlayerFilePool::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

QString PlayerFilePool::constuctFilePathForKey(int key) const
{
    const QString folder = filePath();
    if (folder.isNull())
        return {};
    // For folder "/tmp/a" and key 12 this gives "/tmp/a/12.ts".
    return QStringLiteral("%1/%2.ts").arg(folder).arg(key);
}

QString PlayerFilePool::filePathForKey(int key) const
{
    const QString path = constuctFilePathForKey(key);
    return !path.isNull() && QFileInfo::exists(path) ? path : QString();
}

void PlayerFilePool::addFile(const QString& path, int key, Callback callback)
{
    if (path.isNull() || filePath().isNull()) {
        if (callback)
            callback(*this, key, QString());
        return;
    }
    addFile(path, key, unsigned(std::max<qint64>(0, QFileInfo(path).size())), std::move(callback));
}

void PlayerFilePool::addFile(const QString& path, int key, unsigned cost, Callback callback)
{
    // A refused file is reported on the caller's thread before this returns; an accepted one is
    // reported later on the worker. The callback must cope with both.
    if (path.isNull() || filePath().isNull()) {
        if (callback)
            callback(*this, key, QString());
        return;
    }
    m_queue.addOperation([this, path, key, cost, callback = std::move(callback)] {
        registerFile(path, key, cost, callback);
    });
}

void PlayerFilePool::addFile(const QString& path, int key)
{
    if (path.isNull() || filePath().isNull())
        return;
    addFile(path, key, unsigned(std::max<qint64>(0, QFileInfo(path).size())));
}

void PlayerFilePool::addFile(const QString& path, int key, unsigned cost)
{
    if (path.isNull() || filePath().isNull())
        return;
    // The promise is fulfilled by the operation's completion. Calling this on the pool's own
    // worker would block for good, since the worker would wait for work that only it can run.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    auto op = std::make_shared<platform::Operation>([this, path, key, cost] { registerFile(path, key, cost, {}); });
    op->setCompletion([done] { done->set_value(); });
    m_queue.addOperation(op);
    future.wait();
}

void PlayerFilePool::registerFile(const QString& path, int key, unsigned cost, const Callback& callback)
{
    const QString destination = constuctFilePathForKey(key);
    {
        // The lock covers the rename and the records, so getExtraFilesViaKey sees them change
        // together.
        std::unique_lock lock(m_mutex);
        // A record being replaced is first taken out of the totals and then added again below: key
        // 7 going from cost 100 to 150 raises the cost by 50 and leaves the count as it was.
        if (QFileInfo::exists(destination)) {
            // Already in place (a finished download): replace the record.
            if (auto it = m_sizes.find(key); it != m_sizes.end())
                m_currentCost -= it->second;
            if (m_files.count(key))
                m_currentCount -= 1;
        } else if (!QFile::rename(path, destination)) {
            // The lock is released first because the callback may ask the pool for filePath, which
            // takes the same mutex.
            lock.unlock();
            if (callback)
                callback(*this, key, QString());
            return;
        }
        m_files[key] = path;
        m_sizes[key] = cost;
        m_currentCost += cost;
        m_currentCount += 1;
    }
    // A limit of 0 turns its check off here. The two checks are separate, so a file that breaks
    // both limits tells the delegate twice.
    const unsigned costLimit = m_costLimit;
    if (costLimit != 0 && m_currentCost > costLimit)
        notifyDelegate();
    const unsigned countLimit = m_countLimit;
    if (countLimit != 0 && m_currentCount > countLimit)
        notifyDelegate();
    if (callback)
        callback(*this, key, destination);
}

void PlayerFilePool::notifyDelegate()
{
    // The mutex is not recursive, so the delegate must not call setDelegate from inside
    // poolLimitExceeded.
    std::lock_guard lock(m_delegateMutex);
    if (m_delegate)
        m_delegate->poolLimitExceeded(*this);
}

void PlayerFilePool::setDelegate(PlayerFilePoolDelegate* delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

void PlayerFilePool::removeFileForKey(int key)
{
    m_queue.addOperation([this, key] { removeNow(key); });
}

void PlayerFilePool::removeNow(int key)
{
    const QString path = filePathForKey(key);
    // The records stay untouched when the file is absent or cannot be deleted.
    if (path.isNull() || !QFile::remove(path))
        return;
    std::lock_guard lock(m_mutex);
    if (auto it = m_sizes.find(key); it != m_sizes.end()) {
        m_currentCost -= it->second;
        m_sizes.erase(it);
    }
    m_currentCount -= 1;
    m_files.erase(key);
}

std::vector<int> PlayerFilePool::getExtraFilesViaKey(int key) const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> keys;
    for (const auto& entry : m_files)
        keys.push_back(entry.first); // already ascending
    const auto position = std::find(keys.begin(), keys.end(), key);
    // The first three keys are kept, so a current key among them, or one not registered, evicts
    // nothing.
    if (position == keys.end() || position - keys.begin() <= 2)
        return {};
    auto sizeOf = [&](int k) -> qint64 {
        auto it = m_sizes.find(k);
        return it == m_sizes.end() ? 0 : qint64(it->second);
    };
    // With keys 0 to 9, current key 6, a count limit of 5 and the cost within its limit, the first
    // loop takes 3, 4 and 5. That leaves 7 files, so the second takes 9 and 8 and stops at 5.
    std::vector<int> evict;
    qint64 freed = 0;
    // Segments already played, except the first three.
    for (auto it = keys.begin() + 3; it != position; ++it) {
        evict.push_back(*it);
        freed += sizeOf(*it);
    }
    // Then from the far end, while the pool would still be over a limit.
    const qint64 cost = m_currentCost, count = m_currentCount;
    const qint64 costLimit = m_costLimit, countLimit = m_countLimit;
    auto next = keys.rbegin();
    for (size_t step = 0; step < keys.size() && next != keys.rend(); ++step, ++next) {
        if (cost - freed <= costLimit && count - qint64(evict.size()) <= countLimit)
            break;
        evict.push_back(*next);
        freed += sizeOf(*next);
    }
    return evict;
}

void PlayerFilePool::cleanPoolWithKey(int key)
{
    // The removals queue behind this operation, so calling this from the worker, as a delegate
    // does, does not block.
    m_queue.addOperation([this, key] {
        for (int k : getExtraFilesViaKey(key))
            removeFileForKey(k);
    });
}

void PlayerFilePool::cancelAllOperations()
{
    m_queue.cancelAllOperations();
}

void PlayerFilePool::waitUntilIdle()
{
    m_queue.waitUntilAllOperationsAreFinished();
}
