#pragma once
// The segment files of one video task: one folder, one file "<key>.ts" per
// integer key, with their number and total size. Registrations, removals
// and evictions run one at a time on the pool's own worker queue; when a
// registration takes the pool past its byte or file-count limit, the
// delegate is told (on that worker) and asks which keys to evict.
//
// Threads: the pool's worker queue (an owned OperationQueue of width 1,
// joined by the destructor) runs every change. The dictionaries are guarded
// by `m_mutex`, a leaf lock never held while the delegate or a callback
// runs. The delegate pointer is guarded by `m_delegateMutex`, held while the
// delegate is called, so that `setDelegate(nullptr)` returns only once no
// call is running.
#include "platform/foundation/OperationQueue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class PlayerFilePool;

class PlayerFilePoolDelegate {
public:
    virtual ~PlayerFilePoolDelegate() = default;
    virtual void poolLimitExceeded(PlayerFilePool& pool) = 0;
};

class PlayerFilePool {
public:
    // (pool, key, the file's place in the pool or null).
    using Callback = std::function<void(PlayerFilePool&, int, const QString&)>;

    PlayerFilePool(const QString& name, unsigned countLimit, unsigned costLimit, PlayerFilePoolDelegate* delegate);
    // Cancels waiting operations and waits for the running one.
    ~PlayerFilePool();
    PlayerFilePool(const PlayerFilePool&) = delete;
    PlayerFilePool& operator=(const PlayerFilePool&) = delete;

    QString poolName() const { return m_poolName; }
    void setPoolName(const QString& name) { m_poolName = name; }
    // A path naming an existing file (not a folder) is refused.
    void setPoolPath(const QString& path);
    QString filePath() const;
    QString constuctFilePathForKey(int key) const;
    QString filePathForKey(int key) const;

    void addFile(const QString& path, int key, Callback callback);
    void addFile(const QString& path, int key, unsigned cost, Callback callback);
    // The same, waiting until the registration has run.
    void addFile(const QString& path, int key);
    void addFile(const QString& path, int key, unsigned cost);
    void removeFileForKey(int key);
    // Keys to evict for the current key; empty for none. Runs on the pool's
    // worker (the delegate calls it from poolLimitExceeded).
    std::vector<int> getExtraFilesViaKey(int key) const;
    void cleanPoolWithKey(int key);
    void cancelAllOperations();
    // Waits until the queued operations have run (tests, shut-down).
    void waitUntilIdle();

    void setDelegate(PlayerFilePoolDelegate* delegate);
    unsigned poolFileCountLimit() const { return m_countLimit; }
    void setCountLimit(unsigned v) { m_countLimit = v; }
    unsigned countLimit() const { return m_countLimit; }
    unsigned poolCostLimit() const { return m_costLimit; }
    void setTotalCostLimit(unsigned v) { m_costLimit = v; }
    unsigned totalCostLimit() const { return m_costLimit; }
    unsigned poolCurrentFileCount() const { return m_currentCount; }
    unsigned poolCurrentCost() const { return m_currentCost; }

private:
    void registerFile(const QString& path, int key, unsigned cost, const Callback& callback);
    void removeNow(int key);
    void notifyDelegate();

    QString m_poolName;
    mutable std::mutex m_mutex;
    QString m_filePath;
    std::map<int, QString> m_files;
    std::map<int, unsigned> m_sizes;
    std::atomic<unsigned> m_countLimit;
    std::atomic<unsigned> m_costLimit;
    std::atomic<unsigned> m_currentCount{0};
    std::atomic<unsigned> m_currentCost{0};
    std::mutex m_delegateMutex;
    PlayerFilePoolDelegate* m_delegate;
    platform::OperationQueue m_queue{1};
};
