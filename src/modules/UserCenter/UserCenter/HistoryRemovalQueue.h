#pragma once
// The removals of accounts' play histories that wait for the service
// ({"vid", "sid"} dictionaries, oldest first, repeats kept): kept in the
// account's "RemoveHistoryForUpload.plist" and, where that file cannot be
// written, in memory for the rest of the run (said in the log).
//
// One batch (all that waits for an account) is under way at a time; what
// is queued meanwhile follows it. Each batch ends one way: the service took
// it (it leaves the queue), refused it (it leaves the queue, logged: sent
// again it would be refused again), it failed on its way or was answered in
// a form the client cannot read (it stays for the next listing or the next
// return of the network), or it was forgotten (a logout cancels the
// requests under way, which then never answer).
// The work waiting for the batch runs when it ends, except when it was
// forgotten: that work belonged to the account that logged out.
//
// Threads: sending and the batch's ends run on the main thread; pending()
// may be read from any thread (list answers are parsed on workers).
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class HistoryRemovalQueue {
public:
    struct Batch {
        int serial = 0;
        QString passport;
        QVariantList removals;
    };
    // Sends a batch of an account's removals; its end is reported through
    // batchEnded() with the batch.
    using Sender = std::function<void(const Batch& batch)>;
    enum class BatchEnd { Taken, Refused, Failed };

    explicit HistoryRemovalQueue(Sender sender);

    // The account's file; none where the passport gives no folder.
    static QString path(const QString& passport);

    // Appends removals to the account's queue; false when its file could
    // not be written (they are kept in memory for this run).
    bool append(const QString& passport, const QVariantList& removals);
    // What waits for the account, file then memory.
    QVariantList pending(const QString& passport) const;
    bool isEmpty(const QString& passport) const { return pending(passport).isEmpty(); }

    // Sends what waits for the account, or lets it follow the batch under
    // way; `then` runs once the queue was tried (at once when nothing waits).
    void send(const QString& passport, std::function<void()> then = {});
    // The end of a batch. A batch forgotten at a logout still takes its
    // removals out of the queue when the service took or refused them.
    void batchEnded(const Batch& batch, BatchEnd end);
    // The batch under way will never answer (its request was cancelled):
    // the queue stops waiting for it and drops the work waiting behind it.
    void forgetBatchUnderWay();
    bool batchUnderWay() const { return m_underWay.has_value(); }

private:
    // Takes a batch's removals (each its first occurrence) out of the queue.
    void takeOut(const QString& passport, const QVariantList& removals);
    bool writeFile(const QString& path, const QVariantList& list, const char* what);
    void runWaiting();

    Sender m_sender;
    mutable std::mutex m_lock;
    // Under m_lock: removals that could not be written, by passport.
    QHash<QString, QVariantList> m_inMemory;
    // Main thread.
    std::optional<Batch> m_underWay;
    std::optional<QString> m_nextPassport;
    std::vector<std::function<void()>> m_waiting;
    int m_lastSerial = 0;
};
