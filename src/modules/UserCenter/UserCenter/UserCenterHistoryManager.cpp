/*
 * Keeps the play history on the device and matches it with the service. An account's record goes
 * to its local list and is either pinged at once or, without a network, put in an additions file
 * for replay; logged-out records wait in their own list for a login. Removals pass through
 * m_removals, which gets to send before a page is requested. Page answers are folded to one entry
 * per album and completed from the local list, which page 1 then replaces. m_filesLock guards the
 * list files, and the queue callbacks shrink them one accepted ping at a time.
 */
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/UserCenter/Logging.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString kHistoryListFile = QStringLiteral("UserPlayHistory.plist");
const QString kHistoryAdditionsFile = QStringLiteral("PlayHistoryForUpload.plist");
const QString kHistoryDownloadDatesKey = QStringLiteral("downloadDates");
// Marks the failure of an answer in the service's own form: its refusal.
const QString kHistoryRefusedByService = QStringLiteral("refusedByService");
// Stored entries name the video with this key, while removal pairs and request parameters use
// "vid"; code that compares the two has to read each side with its own key.
const QString kHistoryVid = QStringLiteral("video playId");

QString historyEndpoint(const char* path)
{
    return UserCenterExtend::userCenterHost() + QString::fromLatin1(path);
}

platform::NetworkStatus historyNetState()
{
    return Reachability::currentReachabilityStatus();
}

void historyPost(const char* name)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

UserCenterRequestManager& historyChannel()
{
    return UserCenterRequestManager::shareInstace();
}

// "passport", "time" and "vid" of a record; with the kind, "ismytv" too.
QVariantMap historyPingParams(const QVariantMap& record, const QString& passport, bool withKind)
{
    QVariantMap params{
        {QStringLiteral("passport"), passport},
        {QStringLiteral("time"),
         QString::number(Shortcuts::integerForKey(record, QStringLiteral("videoPlayTimeLength")))},
        {QStringLiteral("vid"), QString::number(Shortcuts::integerForKey(record, kHistoryVid))}};
    // Only videoType 9001 gives "0"; another type gives "1". Single pings carry this parameter,
    // the queued ones from makePingQueue do not.
    if (withKind)
        params.insert(QStringLiteral("ismytv"),
                      Shortcuts::integerForKey(record, QStringLiteral("videoType")) == 9001 ? QStringLiteral("0")
                                                                                             : QStringLiteral("1"));
    return params;
}

// `answered`: the records the page held before repeats were folded away.
QVariantMap historyListResult(const QList<HistoryItemPtr>& items, qint64 total, qsizetype answered)
{
    QVariantList list;
    for (const HistoryItemPtr& item : items)
        list << QVariant::fromValue(item);
    // historyPageRecords can exceed the length of historyList: a page of 20 records with 3 folded
    // away lists 17 and still reports 20.
    return {{QStringLiteral("historyList"), list},
            {QStringLiteral("historyTotalCount"), qlonglong(total)},
            {QStringLiteral("historyPageRecords"), qlonglong(answered)}};
}

} // namespace

// Decides which records of a page are shown, judging it against the earlier pages of the same
// listing kept in m_pages. Page 1 with albums 5, 7, 5 keeps the first two and leaves out 1; page 2
// with 7, 9 then keeps only 9, and its leftOut is 2 because the count runs over the earlier pages
// too. The kept list has one answer for each album passed, in the same order.
HistoryListFolding::Fold HistoryListFolding::foldPage(const QString& passport, int page,
                                                       const QList<qint64>& albums, const QList<bool>& withdrawn)
{
    Fold fold;
    fold.kept.reserve(albums.size());
    std::lock_guard lock(m_lock);
    // Another passport, or a page of 1 or less, starts a new listing. Page 0 comes from an answer
    // without a numeric page: it is folded within itself and not stored below, so it cannot
    // influence later pages.
    if (passport != m_passport || page <= 1) {
        m_passport = passport;
        m_pages.clear();
    }
    QSet<qint64> shown;
    if (page > 1) {
        // Asking for a page again drops its earlier result and those of the pages after it;
        // otherwise a reloaded page 2 would find its own albums already shown and lose them as
        // repeats.
        m_pages.erase(m_pages.lower_bound(page), m_pages.end());
        for (const auto& [number, earlier] : m_pages) {
            shown.unite(earlier.albums);
            fold.leftOut += earlier.leftOut;
        }
    }
    Page here;
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const qint64 album = albums.at(i);
        // An album id of 0 or less identifies nothing, so such records are not treated as repeats.
        // A withdrawn record does not enter its album into the set, which lets a later record of
        // that album take its place. The withdrawn list may be shorter than albums; missing
        // entries count as not withdrawn.
        const bool keep = !withdrawn.value(i, false)
            && (album <= 0 || (!shown.contains(album) && !here.albums.contains(album)));
        fold.kept.push_back(keep);
        if (keep)
            here.albums.insert(album);
        else
            ++here.leftOut;
    }
    fold.leftOut += here.leftOut;
    if (page >= 1)
        m_pages[page] = std::move(here);
    return fold;
}

UserCenterHistoryManager::UserCenterHistoryManager()
{
    // Both states start equal, so a return of the network is recognised only once
    // historySyncNetworkStatusChanged has a NotReachable state to compare with; a start without a
    // network provides one at once.
    m_previousNetState = m_currentNetState = historyNetState();
    setInitSyncStatus();
    m_logoutObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVUserLogoutNotification), nullptr,
        [this](const platform::Notification&) { m_removals.forgetBatchUnderWay(); });
}

UserCenterHistoryManager::~UserCenterHistoryManager()
{
    // The queues hold this object as their delegate, so both are reset before it goes.
    dropQueue(m_uploadRequestQueue);
    dropQueue(m_syncAddRequestQueue);
}

// ---------------------------------------------------------------- paths

QString UserCenterHistoryManager::getUserHistoryDierectory(const QString& passport)
{
    return UserCenterFiles::accountFolder(passport);
}

QString UserCenterHistoryManager::getUserPlayHistoryPlistWithPassport(const QString& passport)
{
    return UserCenterFiles::accountFile(passport, kHistoryListFile);
}

QString UserCenterHistoryManager::getPlayHistoryForUploadPlist(const QString& passport)
{
    return UserCenterFiles::accountFile(passport, kHistoryAdditionsFile);
}

QString UserCenterHistoryManager::getRemoveHistoryForUploadPlist(const QString& passport)
{
    return HistoryRemovalQueue::path(passport);
}

QString UserCenterHistoryManager::getPlayedVideoPlist()
{
    return PlayedVideoStore::path();
}

// ---------------------------------------------------------------- local lists

int UserCenterHistoryManager::findPlayInfoInHistory(const QVariantList& list, const QVariantMap& record)
{
    // Identity here is the album, not the video: a newly played episode takes the place of the
    // album's previous entry. The first match is returned, -1 when the album has no entry.
    const qint64 aid = Shortcuts::integerForKey(record, QStringLiteral("video aid"));
    for (qsizetype i = 0; i < list.size(); ++i)
        if (Shortcuts::integerForKey(list.at(i).toMap(), QStringLiteral("video aid")) == aid)
            return int(i);
    return -1;
}

void UserCenterHistoryManager::storeRecord(const QString& path, const QVariantMap& record, bool atEnd)
{
    if (path.isEmpty())
        return;
    const QVariantMap entry = HistoryItem::initWithLocalRecordingInfo(record)->convertToDictionary();
    // Reading, changing and writing stay under one lock so that two updates cannot overwrite each
    // other. With albums 3, 8, 5 stored, a record of album 8 gives 8, 3, 5 at the front (the play
    // history, newest first) or 3, 5, 8 at the end (the additions, in the order they were made).
    std::lock_guard lock(m_filesLock);
    QVariantList list = UserCenterFiles::readList(path);
    if (const int index = findPlayInfoInHistory(list, entry); index >= 0)
        list.removeAt(index);
    if (atEnd)
        list.append(entry);
    else
        list.prepend(entry);
    UserCenterFiles::writeList(path, list);
}

void UserCenterHistoryManager::savePlayHistoryToFile(const QVariantMap& record, const QString& passport)
{
    storeRecord(getUserPlayHistoryPlistWithPassport(passport), record, false);
}

void UserCenterHistoryManager::savePlayHistoryToUploadFile(const QVariantMap& record, const QString& passport)
{
    storeRecord(getPlayHistoryForUploadPlist(passport), record, true);
}

void UserCenterHistoryManager::saveRemoveOperationForUpload(const QVariantList& removals, const QString& passport)
{
    m_removals.append(passport, removals);
}

// Deletes by video id, unlike storeRecord, which replaces by album. A missing file stays missing,
// but a list that loses its last entry is still written, as an empty array; for the logged-out
// list and the additions, the end of the queue then deletes the file. It takes m_filesLock itself,
// so it is called without holding the lock.
void UserCenterHistoryManager::removeMatching(const QString& path, const QVariantList& removals)
{
    QSet<qint64> vids;
    for (const QVariant& removal : removals)
        vids.insert(Shortcuts::integerForKey(removal.toMap(), QStringLiteral("vid")));
    std::lock_guard lock(m_filesLock);
    if (!UserCenterFiles::fileExists(path))
        return;
    QVariantList list = UserCenterFiles::readList(path);
    list.removeIf([&](const QVariant& entry) { return vids.contains(Shortcuts::integerForKey(entry.toMap(), kHistoryVid)); });
    UserCenterFiles::writeList(path, list);
}

void UserCenterHistoryManager::removeOneRecord(const QString& path, int vid)
{
    removeMatching(path, {QVariantMap{{QStringLiteral("vid"), vid}}});
}

QList<HistoryItemPtr> UserCenterHistoryManager::getLocalHistoryListWithPage(int page, int size,
                                                                            const QString& passport) const
{
    QList<HistoryItemPtr> items;
    if (page < 1 || size < 1)
        return items;
    QVariantList list;
    {
        std::lock_guard lock(m_filesLock);
        list = UserCenterFiles::readList(getUserPlayHistoryPlistWithPassport(passport));
    }
    // Pages count from 1. With 27 entries and a size of 20, page 2 starts at index 20 and stops at
    // 27, giving 7 items; a page past the end gives none. The 64-bit product keeps a large page
    // and size from overflowing int.
    const qint64 first = qint64(size) * (page - 1);
    for (qint64 i = first; i < std::min<qint64>(first + size, list.size()); ++i)
        items << HistoryItem::initWithLocalRecordingInfo(list.at(i).toMap());
    return items;
}

void UserCenterHistoryManager::restoreRecordsFromCloud(const QVariantList& records, const QString& passport)
{
    if (passport.isEmpty())
        return; // a page of an account never replaces the logged-out list
    const QString path = getUserPlayHistoryPlistWithPassport(passport);
    std::lock_guard lock(m_filesLock);
    UserCenterFiles::removeFile(path);
    if (!records.isEmpty())
        UserCenterFiles::writeList(path, records);
}

int UserCenterHistoryManager::getNoUserHistoryCount() const
{
    std::lock_guard lock(m_filesLock);
    return int(UserCenterFiles::readList(getUserPlayHistoryPlistWithPassport({})).size());
}

bool UserCenterHistoryManager::clear(const QString& passport)
{
    std::lock_guard lock(m_filesLock);
    return UserCenterFiles::removeFile(getUserPlayHistoryPlistWithPassport(passport));
}

int UserCenterHistoryManager::getVideoQualityFromServer(const QVariantMap& record)
{
    // A record without a version reads as 0 and gives 4; version 21 gives 1, and another number,
    // such as 5, gives 2.
    const qint64 version = Shortcuts::integerForKey(record, QStringLiteral("version"), 0);
    return version == 0 ? 4 : version == 21 ? 1 : 2;
}

void UserCenterHistoryManager::setInitSyncStatus()
{
    // Entries in the logged-out list mean that an upload is still owed, and it waits for
    // historySyncLogin.
    m_syncStatus = getNoUserHistoryCount() > 0 ? SyncStatus::Waiting : SyncStatus::Done;
}

void UserCenterHistoryManager::recordDownloadDates(const QString& passport)
{
    auto& defaults = platform::UserDefaults::standard();
    // The whole dictionary is read, changed and stored back because it holds the dates of several
    // passports. getHistoryListWithRequestItem measures from this date whether page 1 may still
    // come from the local list.
    QVariantMap dates = defaults.dictionaryForKey(kHistoryDownloadDatesKey);
    dates.insert(passport, platform::Scheduler::shared().currentDate().toUTC());
    defaults.setObject(dates, kHistoryDownloadDatesKey);
    defaults.synchronize();
}

// ---------------------------------------------------------------- adding, removing, listing

void UserCenterHistoryManager::addHistoryRecord(const QVariantMap& record, const QString& passport)
{
    m_currentPassport = passport;
    m_currentNetState = historyNetState();
    // The date is taken when the ping is sent, not when it is accepted. Without a passport neither
    // branch runs: the record rests in the logged-out list until historySyncLogin uploads it.
    if (!passport.isEmpty()) {
        if (m_currentNetState != platform::NotReachable) {
            sendPing(record, passport);
            recordDownloadDates(passport);
        } else {
            savePlayHistoryToUploadFile(record, passport);
        }
    }
    // Written in each case, so the local list has the record at once, whatever becomes of the
    // ping.
    savePlayHistoryToFile(record, passport);
}

void UserCenterHistoryManager::sendPing(const QVariantMap& record, const QString& passport)
{
    auto item = std::make_shared<RequestItem>();
    item->finalUrl = historyEndpoint("/his/ping.json");
    item->additionalParams = historyPingParams(record, passport, true);
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    item->parseMethod = [](DataParser&, const QString& text) { return parseHistoryStatus(text); };
    // A ping lost on its way, or answered with something the client cannot
    // read, is replayed with the offline additions; one the service refused
    // is not.
    item->delegateTarget = RequestOwner(guard());
    item->useDelegate = true;
    item->failedMethod = [this, record, passport](const ResponseItemPtr& response) {
        if (!refusedByService(response))
            savePlayHistoryToUploadFile(record, passport);
    };
    historyChannel().addRequestToManager(item);
}

QString UserCenterHistoryManager::removalListText(const QVariantList& removals)
{
    // Vids 12 and 15 with sids 7 and 9 give "12|7;15|9". Each pair ends with a separator, so the
    // last one is cut; chopping an empty text leaves it empty.
    QString text;
    for (const QVariant& removal : removals) {
        const QVariantMap pair = removal.toMap();
        text += QStringLiteral("%1|%2;")
                    .arg(Shortcuts::integerForKey(pair, QStringLiteral("vid")))
                    .arg(Shortcuts::integerForKey(pair, QStringLiteral("sid")));
    }
    text.chop(1);
    return text;
}

void UserCenterHistoryManager::sendRemoval(const HistoryRemovalQueue::Batch& batch)
{
    auto item = std::make_shared<RequestItem>();
    item->finalUrl = historyEndpoint("/his/del.json");
    item->additionalParams = {{QStringLiteral("passport"), batch.passport},
                              {QStringLiteral("vs"), removalListText(batch.removals)}};
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    item->parseMethod = [](DataParser&, const QString& text) { return parseHistoryStatus(text); };
    item->userInfo = QVariantMap{{QStringLiteral("passport"), batch.passport}};
    // The batch is captured by value, so its end is reported for exactly what was sent, even if
    // more removals joined the queue or the account changed meanwhile.
    item->setDelegateTarget(
        RequestOwner(guard()),
        [this, batch](const ResponseItemPtr&) { m_removals.batchEnded(batch, HistoryRemovalQueue::BatchEnd::Taken); },
        [this, batch](const ResponseItemPtr& response) {
            // The service's own refusal would come again: the batch is
            // dropped. Anything else (lost on its way, or an answer the
            // client cannot read, such as a portal's page) is kept for later.
            m_removals.batchEnded(batch, refusedByService(response) ? HistoryRemovalQueue::BatchEnd::Refused
                                                                    : HistoryRemovalQueue::BatchEnd::Failed);
        });
    historyChannel().addRequestToManager(item);
}

void UserCenterHistoryManager::removeHistoryRecords(const QVariantList& removals, const QString& passport)
{
    m_currentPassport = passport;
    m_currentNetState = historyNetState();
    if (!passport.isEmpty()) {
        // Every removal of an account goes through its queue, kept until the
        // service took or refused it: made offline, or lost on its way, it
        // goes with the next listing or the next return of the network.
        saveRemoveOperationForUpload(removals, passport);
        // Without this, a play recorded offline and then deleted would be pinged by the next
        // replay and return to the history.
        removeMatching(getPlayHistoryForUploadPlist(passport), removals);
        if (m_currentNetState != platform::NotReachable)
            m_removals.send(passport);
    }
    removeMatching(getUserPlayHistoryPlistWithPassport(passport), removals);
}

void UserCenterHistoryManager::getHistoryListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize,
                                                             const QString& passport)
{
    if (!item)
        return;
    const QDateTime pinged = Shortcuts::dateForKey(
        platform::UserDefaults::standard().dictionaryForKey(kHistoryDownloadDatesKey), passport);
    // The service's page is due when no ping date is known for the passport or the last one is at
    // least kListDueAfter seconds old. msecsTo compares instants, so the stored UTC date needs no
    // conversion.
    const bool due = !pinged.isValid()
        || pinged.msecsTo(platform::Scheduler::shared().currentDate()) >= qint64(kListDueAfter * 1000);
    m_currentPassport = passport;
    m_currentNetState = historyNetState();
    // The logged-out user has only the device's list: a requested page is cut from it, and the
    // total is the number of entries in the whole list, not on the page.
    if (passport.isEmpty()) {
        const QList<HistoryItemPtr> items = getLocalHistoryListWithPage(pageNum, pageSize, passport);
        historyChannel().returnSuccessResult(historyListResult(items, getNoUserHistoryCount(), items.size()), item);
        return;
    }
    // Play records the service did not take while the network stayed up
    // go again whenever the list is shown.
    if (m_currentNetState != platform::NotReachable && !m_additionsReplaying) {
        // The m_additionsReplaying test keeps a listing from restarting a replay under way:
        // startAdditionsReplay drops the running queue, and a ping the service had taken but whose
        // answer was not yet read would be sent twice.
        bool waiting = false;
        {
            std::lock_guard lock(m_filesLock);
            waiting = !UserCenterFiles::readList(getPlayHistoryForUploadPlist(passport)).isEmpty();
        }
        if (waiting)
            startAdditionsReplay(passport);
    }
    // Removals waiting in the queue make the service's page due: they go first.
    if (pageNum == 1 && ((!due && m_removals.isEmpty(passport)) || m_currentNetState == platform::NotReachable)) {
        // Only page 1 is answered locally for an account; later pages go to the service even
        // without a network. The total is given as 0 because the local list holds no count of the
        // account's whole history.
        const QList<HistoryItemPtr> items = getLocalHistoryListWithPage(pageNum, pageSize, passport);
        // The local copy's page starts the listing the service's next pages fold against.
        QList<qint64> albums;
        for (const HistoryItemPtr& entry : items)
            albums << entry->categoryID;
        m_listFolding.foldPage(passport, pageNum, albums);
        historyChannel().returnSuccessResult(historyListResult(items, 0, items.size()), item);
        return;
    }
    sendListRequest(item, pageNum, pageSize, passport);
}

void UserCenterHistoryManager::sendListRequest(const RequestItemPtr& item, int pageNum, int pageSize,
                                               const QString& passport)
{
    // Queued removals reach the service before it is asked for a page:
    // a record removed while the service was away stays gone.
    m_removals.send(passport, [this, item, pageNum, pageSize, passport] {
        sendListRequestNow(item, pageNum, pageSize, passport);
    });
}

void UserCenterHistoryManager::sendListRequestNow(const RequestItemPtr& item, int pageNum, int pageSize,
                                                  const QString& passport)
{
    item->finalUrl = historyEndpoint("/his/list.json");
    item->page = QString::number(pageNum);
    item->size = QString::number(pageSize);
    item->additionalParams = {{QStringLiteral("passport"), passport},
                              {QStringLiteral("pg"), item->page},
                              {QStringLiteral("size"), item->size}};
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    // The answer belongs to the account it was asked for, whoever is current when it arrives.
    item->parseMethod = [passport](DataParser&, const QString& text) {
        return UserCenterHistoryManager::sharedInstance().parseHistoryList(text, passport);
    };
    historyChannel().addRequestToManager(item);
}

void UserCenterHistoryManager::recordHistoryFirstPageWithRequestItem(const RequestItemPtr& item,
                                                                     const QString& passport)
{
    // Goes past the due check of getHistoryListWithRequestItem, so the service is asked even when
    // the local list is recent, and a good answer for page 1 renews that list. The null check
    // belongs here because sendListRequestNow uses the item unchecked.
    if (item)
        sendListRequest(item, 1, 20, passport);
}

// ---------------------------------------------------------------- answers

QVariant UserCenterHistoryManager::parseHistoryStatus(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (checked.attachment)
        return 0;
    // Success is the plain value 0, a failure this dictionary. The marker added below lets
    // sendPing and sendRemoval choose between dropping and keeping: an object with a "status" is
    // final, while a portal's HTML page has none and leaves the record to be sent again.
    QVariantMap failure = UserCenterParser::getFailedPresentationFrom(checked.refused);
    // The service answers in one form, an object with its "status"; only
    // such an answer is its refusal.
    const QVariant decoded = UserCenterParser::attachmentOf(text).decoded;
    if (Shortcuts::isDictionary(decoded) && decoded.toMap().contains(QStringLiteral("status")))
        failure.insert(kHistoryRefusedByService, true);
    return failure;
}

bool UserCenterHistoryManager::refusedByService(const ResponseItemPtr& response)
{
    // A null response or another return code counts as not refused, so in doubt the callers keep
    // the record for another try.
    return response && response->returnCode == RequestReturnCodeDataInvalid
        && response->responseDictionary().value(kHistoryRefusedByService).toBool();
}

// Collects the videos still in the removal queue. parseHistoryList calls it when an answer is
// parsed, not when the page was asked for, so a removal made in between hides its record as well.
QSet<qint64> UserCenterHistoryManager::videosAwaitingRemoval(const QString& passport) const
{
    QSet<qint64> videos;
    for (const QVariant& removal : m_removals.pending(passport))
        videos.insert(Shortcuts::integerForKey(removal.toMap(), QStringLiteral("vid")));
    return videos;
}

// Fills gaps in the service's records with what the device knows of the same video. Texts already
// present are kept; album ids and types of 0 or less count as gaps. The items are shared pointers,
// so they change in place although the list is const. It has to run before
// restoreRecordsFromCloud, which overwrites the list it reads from.
void UserCenterHistoryManager::completeFromLocalList(const QList<HistoryItemPtr>& items, const QString& passport) const
{
    if (items.isEmpty())
        return;
    QVariantList list;
    {
        std::lock_guard lock(m_filesLock);
        list = UserCenterFiles::readList(getUserPlayHistoryPlistWithPassport(passport));
    }
    QHash<int, HistoryItemPtr> byVideo;
    for (const QVariant& entry : list) {
        const HistoryItemPtr local = HistoryItem::initWithLocalRecordingInfo(entry.toMap());
        // If a video has several entries, the one nearest the top of the list wins. Ids of 0 or
        // less are not indexed, so a service record without a video id finds no partner below.
        if (local->videoID > 0 && !byVideo.contains(local->videoID))
            byVideo.insert(local->videoID, local);
    }
    const auto fill = [](QString& field, const QString& known) {
        if (field.isEmpty() && !known.isEmpty())
            field = known;
    };
    for (const HistoryItemPtr& item : items) {
        const HistoryItemPtr local = byVideo.value(item->videoID);
        if (!local)
            continue;
        fill(item->videoTitle, local->videoTitle);
        fill(item->albumTitle, local->albumTitle);
        fill(item->tvPicture, local->tvPicture);
        fill(item->tvHorBigPic, local->tvHorBigPic);
        fill(item->tvVerBigPic, local->tvVerBigPic);
        fill(item->tvBigPicture, local->tvBigPicture);
        if (item->categoryID <= 0)
            item->categoryID = local->categoryID;
        if (item->videoType <= 0 && local->videoType > 0)
            item->videoType = local->videoType;
    }
}

QVariant UserCenterHistoryManager::parseHistoryList(const QString& text, const QString& passport)
{
    const auto answer = UserCenterParser::attachedListText(text, QStringLiteral("videos"));
    if (answer.failure)
        return *answer.failure;
    const QVariantMap& attachment = answer.attachment;
    QList<HistoryItemPtr> items;
    QList<PlayedVideoStore::AlbumPosition> positions;
    // The history has one entry per album. A service that answers an album
    // more than once (a record per episode) is taken at its first, newest
    // record, on this page or an earlier one of the listing: the later ones
    // would show the album again and store an older episode as its position.
    // A record whose removal still waits in the queue (the service did not
    // get it yet) is left out: deleted, it never shows again.
    const QSet<qint64> removing = videosAwaitingRemoval(passport);
    // These three lists grow together, so one index fits them and fold.kept. Anything that is not
    // a dictionary is dropped first and counts neither as shown nor as left out.
    QVariantList answered;
    QList<qint64> albums;
    QList<bool> withdrawn;
    for (const QVariant& record : answer.list) {
        if (!Shortcuts::isDictionary(record))
            continue;
        answered << record;
        albums << Shortcuts::integerForKey(record.toMap(), QStringLiteral("sid"));
        withdrawn << removing.contains(Shortcuts::integerForKey(record.toMap(), QStringLiteral("vid")));
    }
    // Without a numeric "page" the number becomes 0: the folding starts afresh and the local list
    // is not replaced.
    const QVariant page = attachment.value(QStringLiteral("page"));
    const int pageNumber = Shortcuts::isNumber(page) ? int(Shortcuts::integerValue(page)) : 0;
    const HistoryListFolding::Fold fold = m_listFolding.foldPage(passport, pageNumber, albums, withdrawn);
    for (qsizetype i = 0; i < answered.size(); ++i) {
        if (!fold.kept[size_t(i)])
            continue;
        items << HistoryItem::initWithRemoteRecordingInfo(answered.at(i));
        positions.append({int(albums.at(i)), VideoContinuePlayItem::initWithRemoteRecordingInfo(answered.at(i))});
    }
    // Where the account stopped on any device becomes this device's position.
    playedHistoryListSync(positions);
    completeFromLocalList(items, passport);
    if (pageNumber == 1) {
        // Only page 1 is stored; a later page would replace the newest records with older ones.
        // The entries are saved as folded and completed, so titles and pictures filled in from the
        // old list survive its replacement.
        QVariantList records;
        for (const HistoryItemPtr& item : items)
            records << item->convertToDictionary();
        restoreRecordsFromCloud(records, passport);
    }
    // The total counts the entries shown: the records left out are not among them.
    qint64 total = Shortcuts::integerOrNotFoundForKey(attachment, QStringLiteral("count"));
    // leftOut covers this page and the earlier ones of the listing: a count of 50 with 2 left out
    // so far gives 48. A missing count stays NSNotFound, and one smaller than leftOut is passed on
    // unchanged rather than going negative.
    if (total != Shortcuts::NSNotFound && total >= fold.leftOut)
        total -= fold.leftOut;
    return historyListResult(items, total, answered.size());
}

// ---------------------------------------------------------------- login upload and replays

NimbNetworkQueue::Ptr UserCenterHistoryManager::makePingQueue(const QVariantList& entries, const QString& passport,
                                                               bool login)
{
    // Builds the requests for both the login upload and the replay of additions; the login flag
    // only chooses which callbacks hear of them. The URLs are signed here, which is why both
    // callers wait for whenTimestampValid first. The queue is returned unstarted so that the
    // caller can store it before go(), as the end callbacks compare the reporting queue with the
    // stored one.
    auto queue = NimbNetworkQueue::queue();
    queue->setDelegate(this);
    // One at a time: the service puts each ping on top of the account's
    // history, so pings sent in list order keep the order of the list.
    queue->setMaxConcurrentOperationCount(1);
    queue->setUserInfo({{QStringLiteral("passport"), passport}});
    using Self = UserCenterHistoryManager;
    // The casts turn pointers to this class's methods into the delegate's selector type, which is
    // valid only while the delegate set above is a UserCenterHistoryManager.
    queue->requestDidFinishSelector =
        static_cast<NimbQueueRequestSelector>(login ? &Self::uploadRequestDidFinish : &Self::syncRequestDidFinish);
    queue->requestDidFailSelector =
        static_cast<NimbQueueRequestSelector>(login ? &Self::uploadRequestDidFailed : &Self::syncRequestDidFailed);
    queue->queueDidFinishSelector =
        static_cast<NimbQueueSelector>(login ? &Self::uploadQueueDidFinish : &Self::syncQueueDidFinish);
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        const QString url = UserCenterExtend::constructUrlWithBase(historyEndpoint("/his/ping.json"),
                                                                   historyPingParams(entry, passport, false), true);
        auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
        request->setDownloadCache(nullptr); // signed queries are never stored
        // The callbacks receive only the request, so it carries the video id and the passport that
        // name the entry to remove and its file.
        request->setUserInfo({{QStringLiteral("vid"), Shortcuts::integerForKey(entry, kHistoryVid)},
                              {QStringLiteral("passport"), passport}});
        queue->addOperation(request);
    }
    return queue;
}

void UserCenterHistoryManager::dropQueue(NimbNetworkQueue::Ptr& queue)
{
    // An empty pointer is let through, so callers may drop without checking. Afterwards the member
    // is null, and a late report from the old queue fails the identity test in the end callbacks.
    if (!queue)
        return;
    queue->reset();
    // A queue may be dropped from inside its own report: it goes later.
    platform::mainthread::async([gone = std::move(queue)] {});
    queue.reset();
}

bool UserCenterHistoryManager::pingAccepted(NimbHTTPRequest& request)
{
    // A request that finished over HTTP counts as accepted only if its body passes checkAnswerText
    // with an attachment, the same test parseHistoryStatus applies to single pings.
    return UserCenterParser::checkAnswerText(request.responseString()).attachment.has_value();
}

void UserCenterHistoryManager::historySyncLogin(const QString& passport)
{
    m_currentPassport = passport;
    m_currentNetState = historyNetState();
    const QString path = getUserPlayHistoryPlistWithPassport({});
    // Logged-out entries can go up only with a passport and a network; lacking either, the list
    // and the status stay as they were. An earlier upload is dropped before a new one starts, so
    // that two queues do not send the same entries.
    if (getNoUserHistoryCount() > 0) {
        if (passport.isEmpty() || m_currentNetState == platform::NotReachable)
            return;
        dropQueue(m_uploadRequestQueue);
        m_syncStatus = SyncStatus::Uploading;
        startLoginUpload(passport);
        return;
    }
    {
        std::lock_guard lock(m_filesLock);
        // Reached when the logged-out list has no entries: an empty array left behind by
        // removeMatching goes, and no notification is posted.
        UserCenterFiles::removeFile(path);
    }
    m_syncStatus = SyncStatus::Done;
}

void UserCenterHistoryManager::startLoginUpload(const QString& passport)
{
    // Pings go straight to the HTTP client, signed when they are built: a
    // valid timestamp comes first.
    historyChannel().whenTimestampValid(guard().ref(), [this, passport](bool valid) {
        if (!valid) {
            m_syncStatus = SyncStatus::Waiting;
            historyPost(kNotificationHistoryUploadFailed);
            return;
        }
        // Read only now, because the list may have changed during the wait for the timestamp, and
        // copied so that the lock is not held while the queue is built and started.
        QVariantList entries;
        {
            std::lock_guard lock(m_filesLock);
            entries = UserCenterFiles::readList(getUserPlayHistoryPlistWithPassport({}));
        }
        // The logged-out list is newest first and each ping lands on top of the account's history:
        // a stored A, B, C is sent as C, B, A and ends up as A, B, C again.
        std::reverse(entries.begin(), entries.end()); // oldest first
        // Another login may have stored its queue while this one waited for the timestamp.
        dropQueue(m_uploadRequestQueue);
        m_uploadRequestQueue = makePingQueue(entries, passport, true);
        // An empty queue has no request to wait for, so its end is reported by hand; otherwise the
        // status could stay at Uploading.
        if (entries.isEmpty())
            uploadQueueDidFinish(*m_uploadRequestQueue);
        else
            m_uploadRequestQueue->go();
    });
}

void UserCenterHistoryManager::uploadRequestDidFinish(NimbHTTPRequest& request)
{
    // A finished request may still hold a refusal, which is handled as a failure. An accepted
    // entry leaves the file at once, so after an upload cut short the next login sends only the
    // rest.
    if (!pingAccepted(request)) {
        uploadRequestDidFailed(request);
        return;
    }
    removeOneRecord(getUserPlayHistoryPlistWithPassport({}),
                    int(Shortcuts::integerForKey(request.userInfo(), QStringLiteral("vid"))));
}

void UserCenterHistoryManager::uploadRequestDidFailed(NimbHTTPRequest&)
{
    // Runs for each failed or refused ping, so one upload can post several of these notifications.
    // The entry is left in the file, where uploadQueueDidFinish finds it.
    m_syncStatus = SyncStatus::Waiting;
    historyPost(kNotificationHistoryUploadFailed);
}

void UserCenterHistoryManager::uploadQueueDidFinish(NimbNetworkQueue& queue)
{
    // The report of a replaced queue is ignored; it would otherwise drop the newer queue and judge
    // the upload by a list that is still being sent.
    if (&queue != m_uploadRequestQueue.get())
        return;
    dropQueue(m_uploadRequestQueue);
    {
        // What remains in the file decides the outcome. The lock ends before the finish
        // notification is posted, so an observer can call the list methods, which take the lock
        // themselves.
        std::lock_guard lock(m_filesLock);
        const QString path = getUserPlayHistoryPlistWithPassport({});
        if (!UserCenterFiles::readList(path).isEmpty()) {
            m_syncStatus = SyncStatus::Waiting; // refused or failed entries wait for the next login
            return;
        }
        UserCenterFiles::removeFile(path);
    }
    m_syncStatus = SyncStatus::Done;
    historyPost(kNotificationHistoryUploadFinish);
}

void UserCenterHistoryManager::historySyncNetworkStatusChanged(const QString& passport)
{
    m_currentPassport = passport;
    m_currentNetState = historyNetState();
    // Only the step from NotReachable to a network counts; a change from one kind of network to
    // another starts nothing. The other methods here refresh m_currentNetState alone, so a listing
    // made between two reports does not hide the return from this comparison.
    const bool cameBack = m_previousNetState == platform::NotReachable && m_currentNetState != platform::NotReachable;
    if (cameBack && !passport.isEmpty()) {
        const QString additions = getPlayHistoryForUploadPlist(passport);
        bool pendingAdditions = false;
        {
            std::lock_guard lock(m_filesLock);
            pendingAdditions = !UserCenterFiles::readList(additions).isEmpty();
            if (!pendingAdditions)
                UserCenterFiles::removeFile(additions);
        }
        if (pendingAdditions)
            startAdditionsReplay(passport);
        m_removals.send(passport); // an empty queue's file goes
    }
    // Updated last, and also without a passport, so that the next report is compared with this
    // one.
    m_previousNetState = m_currentNetState;
}

void UserCenterHistoryManager::startAdditionsReplay(const QString& passport)
{
    dropQueue(m_syncAddRequestQueue);
    // Set before the wait for the timestamp, so that a listing in the meantime does not start a
    // second replay. Each way out has to clear it, as the invalid timestamp below and
    // syncQueueDidFinish do; a flag left on would keep listings from replaying additions.
    m_additionsReplaying = true;
    historyChannel().whenTimestampValid(guard().ref(), [this, passport](bool valid) {
        if (!valid) {
            m_additionsReplaying = false;
            historyPost(kNotificationHistorySyncFailed);
            return;
        }
        QVariantList entries;
        {
            std::lock_guard lock(m_filesLock);
            // Not reversed, unlike the login upload: savePlayHistoryToUploadFile appends its
            // records, so this file is already oldest first.
            entries = UserCenterFiles::readList(getPlayHistoryForUploadPlist(passport));
        }
        dropQueue(m_syncAddRequestQueue);
        m_syncAddRequestQueue = makePingQueue(entries, passport, false);
        if (entries.isEmpty())
            syncQueueDidFinish(*m_syncAddRequestQueue);
        else
            m_syncAddRequestQueue->go();
    });
}

void UserCenterHistoryManager::syncRequestDidFinish(NimbHTTPRequest& request)
{
    if (!pingAccepted(request)) {
        syncRequestDidFailed(request);
        return;
    }
    // The passport comes from the request and not from m_currentPassport: the account may have
    // changed since the replay began, and the entry must leave the file it was read from.
    const QVariantMap info = request.userInfo();
    removeOneRecord(getPlayHistoryForUploadPlist(info.value(QStringLiteral("passport")).toString()),
                    int(Shortcuts::integerForKey(info, QStringLiteral("vid"))));
}

void UserCenterHistoryManager::syncRequestDidFailed(NimbHTTPRequest&)
{
    // Nothing is removed, so the entry stays in the additions file for a later replay, begun by
    // the next listing or the next return of the network.
    historyPost(kNotificationHistorySyncFailed);
}

void UserCenterHistoryManager::syncQueueDidFinish(NimbNetworkQueue& queue)
{
    if (&queue != m_syncAddRequestQueue.get())
        return;
    const QString passport = queue.userInfo().value(QStringLiteral("passport")).toString();
    dropQueue(m_syncAddRequestQueue);
    // Cleared before the early return below: leftover additions are the very case in which the
    // next listing must be able to start another replay.
    m_additionsReplaying = false;
    {
        std::lock_guard lock(m_filesLock);
        const QString path = getPlayHistoryForUploadPlist(passport);
        if (!UserCenterFiles::readList(path).isEmpty())
            return; // what failed waits for the next return of the network
        UserCenterFiles::removeFile(path);
    }
    historyPost(kNotificationHistorySyncFinish);
}

// ---------------------------------------------------------------- positions

void UserCenterHistoryManager::saveVideoContinuePlayItemWithAid(int aid, const VideoContinuePlayItem& item)
{
    // Saved whatever the device code is, unlike the positions that go through
    // playedHistoryListSync.
    PlayedVideoStore::shared().saveItemWithTitle(aid, item);
}

void UserCenterHistoryManager::playedHistoryListSyncWithAid(int aid, const VideoContinuePlayItem& item)
{
    playedHistoryListSync({{aid, item}});
}

void UserCenterHistoryManager::playedHistoryListSync(const QList<PlayedVideoStore::AlbumPosition>& positions)
{
    // The device code chooses how positions are stored: "0101" goes to savePhonePositions, "0102"
    // to savePositions, and with another code nothing is saved. parseHistoryList hands over the
    // kept records of a page in one call.
    const QString code = UserCenterExtend::deviceCodeForModel(platform::Device::current().facts().model);
    if (code == QLatin1String("0101"))
        PlayedVideoStore::shared().savePhonePositions(positions);
    else if (code == QLatin1String("0102"))
        PlayedVideoStore::shared().savePositions(positions);
}

std::optional<VideoContinuePlayItem> UserCenterHistoryManager::getVideoContinuePlayItemWithAid(int aid,
                                                                                               int playId) const
{
    return PlayedVideoStore::shared().position(aid, playId);
}

std::optional<QList<VideoContinuePlayItem>> UserCenterHistoryManager::getPlayHistoryByAid(int aid) const
{
    return PlayedVideoStore::shared().positions(aid);
}
