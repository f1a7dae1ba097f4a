#include "modules/UserCenter/UserCenter/HistoryRemovalQueue.h"

#include "modules/UserCenter/Logging.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/MainThread.h"

#include <utility>

namespace {

bool sameRemoval(const QVariant& a, const QVariant& b)
{
    const QVariantMap x = a.toMap();
    const QVariantMap y = b.toMap();
    return Shortcuts::integerForKey(x, QStringLiteral("vid")) == Shortcuts::integerForKey(y, QStringLiteral("vid"))
        && Shortcuts::integerForKey(x, QStringLiteral("sid")) == Shortcuts::integerForKey(y, QStringLiteral("sid"));
}

// Removes the first entry equal to `removal`; whether there was one.
bool removeFirst(QVariantList& list, const QVariant& removal)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameRemoval(list.at(i), removal)) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace

HistoryRemovalQueue::HistoryRemovalQueue(Sender sender) : m_sender(std::move(sender)) {}

QString HistoryRemovalQueue::path(const QString& passport)
{
    return UserCenterFiles::accountFile(passport, QStringLiteral("RemoveHistoryForUpload.plist"));
}

bool HistoryRemovalQueue::writeFile(const QString& file, const QVariantList& list, const char* what)
{
    const bool written = list.isEmpty() ? (!UserCenterFiles::fileExists(file) || UserCenterFiles::removeFile(file))
                                        : UserCenterFiles::writeList(file, list);
    if (!written)
        qCWarning(lcUserCenter) << "history removals could not be written" << what;
    return written;
}

bool HistoryRemovalQueue::append(const QString& passport, const QVariantList& removals)
{
    // A passport that names no folder of its own queues nothing.
    if (!UserCenterFiles::isUsableFolderName(passport) || removals.isEmpty())
        return true;
    const QString file = path(passport);
    std::lock_guard lock(m_lock);
    // Those kept in memory go into the file with them, once it can be written.
    const QVariantList kept = m_inMemory.value(passport) + removals;
    if (!file.isEmpty() && UserCenterFiles::writeList(file, UserCenterFiles::readList(file) + kept)) {
        m_inMemory.remove(passport);
        return true;
    }
    qCWarning(lcUserCenter) << "history removals could not be written; kept for this run:" << removals.size();
    m_inMemory.insert(passport, kept);
    return false;
}

QVariantList HistoryRemovalQueue::pending(const QString& passport) const
{
    if (passport.isEmpty())
        return {};
    std::lock_guard lock(m_lock);
    return UserCenterFiles::readList(path(passport)) + m_inMemory.value(passport);
}

void HistoryRemovalQueue::takeOut(const QString& passport, const QVariantList& removals)
{
    const QString file = path(passport);
    std::lock_guard lock(m_lock);
    QVariantList written = UserCenterFiles::readList(file);
    QVariantList& kept = m_inMemory[passport];
    bool fileChanged = false;
    for (const QVariant& removal : removals) {
        if (removeFirst(written, removal))
            fileChanged = true;
        else
            removeFirst(kept, removal);
    }
    if (kept.isEmpty())
        m_inMemory.remove(passport);
    if (fileChanged)
        writeFile(file, written, "after the service's answer; they go again later");
    else if (written.isEmpty())
        UserCenterFiles::removeFile(file); // an empty queue's file goes, if there is one
}

void HistoryRemovalQueue::send(const QString& passport, std::function<void()> then)
{
    Q_ASSERT(platform::mainthread::isMain());
    if (then)
        m_waiting.push_back(std::move(then));
    if (m_underWay) {
        m_nextPassport = passport; // follows the batch under way
        return;
    }
    const QVariantList batch = pending(passport);
    if (batch.isEmpty()) {
        takeOut(passport, {}); // an empty file goes
        runWaiting();
        return;
    }
    m_underWay = Batch{++m_lastSerial, passport, batch};
    m_nextPassport.reset();
    const Batch sending = *m_underWay; // the sender may end it at once
    m_sender(sending);
}

void HistoryRemovalQueue::batchEnded(const Batch& batch, BatchEnd end)
{
    Q_ASSERT(platform::mainthread::isMain());
    const bool current = m_underWay && m_underWay->serial == batch.serial;
    if (end == BatchEnd::Refused)
        qCWarning(lcUserCenter) << "history removals refused by the service, dropped:" << batch.removals.size();
    else if (end == BatchEnd::Failed && current)
        qCInfo(lcUserCenter) << "history removals kept for later:" << batch.removals.size();
    // What the service took or refused leaves the queue, also when the
    // batch was forgotten at a logout.
    if (end != BatchEnd::Failed)
        takeOut(batch.passport, batch.removals);
    if (!current)
        return; // forgotten: the batch sent after it carries on
    m_underWay.reset();
    // After a failure nothing goes again now: the work waiting goes on, the
    // queue waits for the next listing or the next return of the network.
    const std::optional<QString> next = std::exchange(m_nextPassport, std::nullopt);
    if (next && end != BatchEnd::Failed)
        send(*next);
    else
        runWaiting();
}

void HistoryRemovalQueue::forgetBatchUnderWay()
{
    Q_ASSERT(platform::mainthread::isMain());
    m_underWay.reset();
    m_nextPassport.reset();
    m_waiting.clear();
}

void HistoryRemovalQueue::runWaiting()
{
    for (const auto& then : std::exchange(m_waiting, {}))
        then();
}
