/*
 * Sends an account's favourites requests, keeps a local copy of its first list page, and uploads
 * favourites saved while logged out. Requests go through sendRequest to the shared channel, each
 * with a parser that turns the answer text into a result. The upload uses its own queue instead:
 * an accepted album is deleted from the two logged-out files, and what those files still hold at
 * the end decides the sync state and the notification. The archive's records are cached in memory,
 * so code that changes that file must keep the cache in step.
 */
#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDir>
#include <QUrl>

namespace {

const QString kFavouriteArchiveFile = QStringLiteral("favourite.plist");
const QString kFavouritePhoneFile = QStringLiteral("Favorite_Video.plist");

void favouritePost(const char* name)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

UserCenterRequestManager& favouriteChannel()
{
    return UserCenterRequestManager::shareInstace();
}

qint64 favouriteSidOf(const QVariant& entry)
{
    return Shortcuts::integerForKey(entry.toMap(), QStringLiteral("sid"));
}

// Logs the current account out when its token is the one the refused request carried.
void favouriteLogoutHolderOf(const QString& token)
{
    UserCenter& users = UserCenter::shareInstance();
    // The refusal may arrive after another account has logged in. If the request carried token A
    // and the current user now holds B, nobody is logged out.
    const UserInterfacePtr current = users.getCurrentUser();
    if (current && !token.isEmpty() && current->getModelRequestToken() == token)
        users.logoutCurrentUser();
}

// The common refusal of the add and remove answers: a refused token is code 4.
QVariant favouriteChangeResult(const QString& text, const QString& token, int tokenRefused, bool numberResult)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (checked.attachment) {
        // Adding answers with the number under "favorid", removing with the whole attachment.
        if (!numberResult)
            return *checked.attachment;
        return Shortcuts::integerOrNotFoundForKey(*checked.attachment, QStringLiteral("favorid"));
    }
    // A refused check carries no attachment, so the text is read a second time to get at the
    // status. The status that means a refused token differs between adding and removing, hence the
    // parameter.
    const auto found = UserCenterParser::attachmentOf(text);
    if (found.attachment && UserCenterParser::statusCodeOf(*found.attachment) == tokenRefused) {
        favouriteLogoutHolderOf(token);
        return UserCenterParser::getFailedPresentationFrom(
            QVariantMap{{QString::fromLatin1(kUserCenterReqestError), 4}});
    }
    return UserCenterParser::getFailedPresentationFrom(checked.refused);
}

} // namespace

UserCenterFavouriteManager::UserCenterFavouriteManager()
{
    // Loading first fills the cache that setInitSyncStatus then counts.
    getAllRecords();
    setInitSyncStatus();
}

UserCenterFavouriteManager::~UserCenterFavouriteManager()
{
    // The queue has this object as its delegate, so it must be given up before the object goes.
    dropQueue();
}

// ---------------------------------------------------------------- requests

void UserCenterFavouriteManager::sendRequest(const RequestItemPtr& item, const char* path, const QString& passport,
                                             const QString& token, QVariantMap params, ParseMethod parse)
{
    // The account is remembered even when there is no item and nothing is sent.
    m_currentPassport = passport;
    m_requestToken = token;
    if (!item)
        return;
    // Inserted after the caller's own parameters, so these two values win over entries of the same
    // name.
    params.insert(QStringLiteral("passport"), passport);
    params.insert(QStringLiteral("token"), token);
    UserCenterExtend::setUserCenterEndpoint(*item, path, params, std::move(parse));
    m_privateItem = item;
    favouriteChannel().addRequestToManager(item);
}

void UserCenterFavouriteManager::addFavouriteRecordWithVideoID(const RequestItemPtr& item, const QString& passport,
                                                               const QString& vid, const QString& token)
{
    // The parser keeps its own copy of the token. m_requestToken may belong to a later request by
    // the time this answer is parsed, and comparing with that one could log out the wrong account.
    sendRequest(item, "/bookmark/save.json", passport, token, {{QStringLiteral("vid"), vid}},
                [token](DataParser&, const QString& text) { return parseAddFavouriteItem(text, token); });
}

void UserCenterFavouriteManager::addFavouriteRecordWithCategoryID(const RequestItemPtr& item, const QString& passport,
                                                                  const QString& sid, const QString& token)
{
    sendRequest(item, "/bookmark/savesid.json", passport, token, {{QStringLiteral("sid"), sid}},
                [token](DataParser&, const QString& text) { return parseAddFavouriteItem(text, token); });
}

void UserCenterFavouriteManager::removeFavouriteRecordsWithRequestItem(const RequestItemPtr& item,
                                                                       const QString& passport,
                                                                       const QStringList& favouriteIDs,
                                                                       const QString& token)
{
    sendRequest(item, "/bookmark/remove.json", passport, token,
                {{QStringLiteral("favorid"), getFavorids(favouriteIDs)}},
                [token](DataParser&, const QString& text) { return parseRemoveFavouriteItem(text, token); });
}

void UserCenterFavouriteManager::checkVideoFavouriteStatusWithVideoID(const RequestItemPtr& item,
                                                                      const QString& passport, const QString& vid,
                                                                      const QString& token)
{
    // The parser takes no token: a refusal of a status check is reported as a plain failure and
    // does not log anyone out.
    sendRequest(item, "/bookmark/check.json", passport, token, {{QStringLiteral("vid"), vid}},
                [](DataParser&, const QString& text) { return parseFavouriteStatus(text); });
}

void UserCenterFavouriteManager::checkVideoFavouriteStatusWithCategoryID(const RequestItemPtr& item,
                                                                         const QString& passport, const QString& sid,
                                                                         const QString& token)
{
    sendRequest(item, "/bookmark/checksid.json", passport, token, {{QStringLiteral("sid"), sid}},
                [](DataParser&, const QString& text) { return parseFavouriteStatus(text); });
}

void UserCenterFavouriteManager::getFavouriteListWithRequestItem(const RequestItemPtr& item, const QString& passport,
                                                                 const QString& token)
{
    // Checked here as well as in sendRequest, because the item's page and size are read before
    // that call.
    if (!item)
        return;
    m_currentPassport = passport;
    m_requestToken = token;
    // Only the first page has a local copy, so offline a request for page 2 still goes to the
    // channel. Without a stored copy the offline answer is a success with an empty list. The count
    // is 0 whatever the list holds, so it must not be taken for the list's length.
    if (Reachability::currentReachabilityStatus() == platform::NotReachable && item->page.toInt() == 1) {
        QVariantList list;
        for (const FavoriteItemPtr& record : getLocalFavoriteRecords(passport).value_or(QList<FavoriteItemPtr>()))
            list << QVariant::fromValue(record);
        favouriteChannel().returnSuccessResult(
            QVariantMap{{QStringLiteral("favoriteItemsList"), list}, {QStringLiteral("favoriteItemsCount"), 0}}, item);
        return;
    }
    // The answer belongs to the account it was asked for, whoever is current when it arrives.
    sendRequest(item, "/bookmark/list.json", passport, token,
                {{QStringLiteral("pg"), item->page}, {QStringLiteral("size"), item->size}},
                [passport](DataParser&, const QString& text) {
                    return UserCenterFavouriteManager::sharedInstance().parseFavouriteList(text, passport);
                });
}

QString UserCenterFavouriteManager::getFavorids(const QStringList& ids)
{
    // The ids "12" and "15" become "12,15"; an empty list becomes an empty text.
    return ids.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- answers

QVariant UserCenterFavouriteManager::parseAddFavouriteItem(const QString& text, const QString& token)
{
    // For adding, status -2 marks the refused token; for removing it is -1.
    return favouriteChangeResult(text, token, -2, true);
}

QVariant UserCenterFavouriteManager::parseRemoveFavouriteItem(const QString& text, const QString& token)
{
    return favouriteChangeResult(text, token, -1, false);
}

QVariant UserCenterFavouriteManager::parseFavouriteStatus(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    return *checked.attachment;
}

QVariant UserCenterFavouriteManager::parseFavouriteList(const QString& text, const QString& passport)
{
    const auto answer = UserCenterParser::attachedListText(text, QStringLiteral("videos"));
    // The failure is already a finished result and is passed on as it is, leaving the local copy
    // untouched.
    if (answer.failure)
        return *answer.failure;
    const QVariantMap& attachment = answer.attachment;
    QVariantList items;
    QVariantList records;
    for (const QVariant& entry : answer.list) {
        if (!Shortcuts::isDictionary(entry))
            continue;
        const FavoriteItemPtr item = FavoriteItem::initWithDictionary(entry.toMap());
        items << QVariant::fromValue(item);
        // The copy stores the item's own dictionary form, not the raw entry, and
        // getLocalFavoriteRecords builds items from it again.
        records << item->convertToDictionary();
    }
    // The page number comes from the answer, not from the request. Page 1 replaces the whole copy,
    // also when it lists nothing; page 2 or an answer without a numeric page leaves the copy
    // alone.
    const QVariant page = attachment.value(QStringLiteral("page"));
    if (Shortcuts::isNumber(page) && Shortcuts::integerValue(page) == 1)
        restoreRecordsFromCloud(records, passport);
    return QVariantMap{{QStringLiteral("favoriteItemsList"), items},
                       {QStringLiteral("favoriteItemsCount"),
                        Shortcuts::integerOrNotFoundForKey(attachment, QStringLiteral("count"))}};
}

// ---------------------------------------------------------------- local copy

QString UserCenterFavouriteManager::localCopyPath(const QString& passport)
{
    return UserCenterFiles::accountFile(passport, kLocalCopyFileName);
}

void UserCenterFavouriteManager::restoreRecordsFromCloud(const QVariantList& records, const QString& passport)
{
    m_localCopy.replace(records, passport);
}

bool UserCenterFavouriteManager::clear(const QString& passport)
{
    return m_localCopy.clear(passport);
}

std::optional<QList<FavoriteItemPtr>> UserCenterFavouriteManager::getLocalFavoriteRecords(const QString& passport) const
{
    const std::optional<QVariantList> entries = m_localCopy.read(passport);
    // No copy at all stays distinct from a copy that holds an empty list.
    if (!entries)
        return std::nullopt;
    QList<FavoriteItemPtr> records;
    for (const QVariant& entry : *entries)
        if (Shortcuts::isDictionary(entry))
            records << FavoriteItem::initWithDictionary(entry.toMap());
    return records;
}

// ---------------------------------------------------------------- logged-out files

QString UserCenterFavouriteManager::archivePath()
{
    return QDir(UserCenterFiles::documentsFolder()).filePath(kFavouriteArchiveFile);
}

QString UserCenterFavouriteManager::phoneListPath()
{
    return QDir(UserCenterFiles::documentsFolder()).filePath(kFavouritePhoneFile);
}

QList<FavouriteItemPtr> UserCenterFavouriteManager::getAllRecords()
{
    // A set value means the archive has been read, even if it held nothing. Only a reset makes the
    // next call go back to the file.
    if (m_recordArray)
        return *m_recordArray;
    QList<FavouriteItemPtr> records;
    // A file that cannot be read gives an empty list, which is cached like any other; objects of
    // another class in the archive are skipped.
    if (const auto reader = platform::keyed::ArchiveReader::fromFile(archivePath())) {
        for (const platform::keyed::ObjectRef ref : reader->arrayItems(reader->root()))
            if (reader->className(ref) == FavouriteItem::kClassName)
                records << FavouriteItem::initWithCoder(*reader, ref);
    }
    m_recordArray = records;
    return records;
}

bool UserCenterFavouriteManager::saveAllRecords()
{
    platform::keyed::ArchiveWriter writer;
    QList<platform::keyed::ObjectRef> refs;
    // Going through getAllRecords matters when the cache is unset: the file's records are then
    // read before the file is overwritten.
    for (const FavouriteItemPtr& record : getAllRecords())
        refs << record->encodeWithCoder(writer);
    return platform::plist::writeFile(archivePath(), writer.archive(writer.addArray(refs)), platform::plist::Format::Binary);
}

void UserCenterFavouriteManager::deleteLocalFavoriteItem(int aid)
{
    if (!UserCenterFiles::fileExists(archivePath()))
        return;
    QList<FavouriteItemPtr> records = getAllRecords();
    // All records of that album go at once: aids 5, 7, 5 without 5 leave just 7. When none
    // matches, the file is not rewritten.
    if (records.removeIf([aid](const FavouriteItemPtr& record) { return record->aid == aid; }) == 0)
        return;
    // The cache must be replaced before saving, since saveAllRecords writes what the cache holds.
    m_recordArray = records;
    saveAllRecords();
}

QVariantList UserCenterFavouriteManager::getAllRecords_Phone() const
{
    return UserCenterFiles::readList(phoneListPath());
}

void UserCenterFavouriteManager::deleteLocalFavoriteInfo_Phone(int aid)
{
    if (!UserCenterFiles::fileExists(phoneListPath()))
        return;
    // This list has no cache: it is read from the file for each change and written back only if an
    // entry was removed.
    QVariantList entries = getAllRecords_Phone();
    if (entries.removeIf([aid](const QVariant& entry) { return favouriteSidOf(entry) == aid; }) > 0)
        UserCenterFiles::writeList(phoneListPath(), entries);
}

void UserCenterFavouriteManager::clearLocalFile()
{
    UserCenterFiles::removeFile(archivePath());
    // Without this reset the deleted records would live on in memory, and the next save would
    // write them back.
    m_recordArray.reset();
}

void UserCenterFavouriteManager::clearLocalFile_Phone()
{
    UserCenterFiles::removeFile(phoneListPath());
}

void UserCenterFavouriteManager::setInitSyncStatus()
{
    qsizetype count = 0;
    // The archive takes precedence: the phone list is counted only when no archive file exists.
    if (UserCenterFiles::fileExists(archivePath()))
        count = getAllRecords().size();
    else if (UserCenterFiles::fileExists(phoneListPath()))
        count = getAllRecords_Phone().size();
    m_syncState = count > 0 ? SyncStatus::Waiting : SyncStatus::Done;
}

// ---------------------------------------------------------------- upload

void UserCenterFavouriteManager::uploadLocalFileToServer(const QString& passport, const QString& token)
{
    m_currentPassport = passport;
    m_requestToken = token;
    // A newer login takes over: what the earlier run did not get accepted
    // is still in the files and goes to this account.
    dropQueue();
    // This call also reads the archive afresh, so the decision rests on the files and not on an
    // older cache.
    if (!clearEmptyLocalFiles()) {
        m_syncState = SyncStatus::Done;
        return;
    }
    // There are records but no account to give them to, so they stay in the files for a later
    // login.
    if (passport.isEmpty()) {
        m_syncState = SyncStatus::Waiting;
        return;
    }
    // Set before the wait for the timestamp, so that time counts as uploading too.
    m_syncState = SyncStatus::Uploading;
    startUpload(passport, token);
}

void UserCenterFavouriteManager::startUpload(const QString& passport, const QString& token)
{
    // The requests go straight to the HTTP client, signed when they are
    // built: a valid timestamp comes first.
    favouriteChannel().whenTimestampValid(guard().ref(), [this, passport, token](bool valid) {
        if (!valid) {
            // Nothing was sent, so the files still hold their records and finishUpload ends in
            // Waiting with the failure notification.
            finishUpload();
            return;
        }
        // Collected after the wait, so the files' state at this moment counts. Archive albums come
        // first, then the phone list's; with 5 and 7 in one and 7 in the other, the requests are
        // for 5, 7 and 7.
        QList<qint64> sids;
        for (const FavouriteItemPtr& record : getAllRecords())
            sids << record->aid;
        for (const QVariant& entry : getAllRecords_Phone())
            sids << favouriteSidOf(entry);
        // Two uploads may have waited for the timestamp together; the later callback drops the
        // queue the earlier one built.
        dropQueue();
        m_uploadRequestQueue = NimbNetworkQueue::queue();
        m_uploadRequestQueue->setDelegate(this);
        // One request at a time, as each accepted answer rewrites the logged-out files.
        m_uploadRequestQueue->setMaxConcurrentOperationCount(1);
        using Self = UserCenterFavouriteManager;
        m_uploadRequestQueue->requestDidFinishSelector = static_cast<NimbQueueRequestSelector>(&Self::uploadRequestDidFinish);
        m_uploadRequestQueue->requestDidFailSelector = static_cast<NimbQueueRequestSelector>(&Self::uploadRequestDidFaile);
        m_uploadRequestQueue->queueDidFinishSelector = static_cast<NimbQueueSelector>(&Self::uploadQueueDidFinish);
        for (const qint64 sid : sids) {
            const QString url = UserCenterExtend::constructUrlWithBase(
                UserCenterExtend::userCenterHost() + QStringLiteral("/bookmark/savesid.json"),
                {{QStringLiteral("passport"), passport},
                 {QStringLiteral("sid"), QString::number(sid)},
                 {QStringLiteral("token"), token}},
                true);
            auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
            request->setDownloadCache(nullptr); // signed queries with a token are never stored
            // The album id travels with the request, so uploadRequestDidFinish knows which record
            // to delete without relying on the answer to name it.
            request->setUserInfo({{QStringLiteral("sid"), sid}});
            m_uploadRequestQueue->addOperation(request);
        }
        // With nothing to send there is no request whose end could close the run, so it is closed
        // here.
        if (sids.isEmpty())
            finishUpload();
        else
            m_uploadRequestQueue->go();
    });
}

void UserCenterFavouriteManager::uploadRequestDidFinish(NimbHTTPRequest& request)
{
    // Only an album the service accepted leaves the files.
    if (!UserCenterParser::checkAnswerText(request.responseString()).attachment)
        return;
    const int sid = int(Shortcuts::integerForKey(request.userInfo(), QStringLiteral("sid")));
    // The id may have come from either file or from both, so it is removed from both; the one
    // without it stays as it is.
    deleteLocalFavoriteItem(sid);
    deleteLocalFavoriteInfo_Phone(sid);
}

void UserCenterFavouriteManager::uploadRequestDidFaile(NimbHTTPRequest&)
{
    // The record stays in its file; the end of the queue tells.
}

void UserCenterFavouriteManager::uploadQueueDidFinish(NimbNetworkQueue& queue)
{
    // A queue dropped for a newer upload may still report. It no longer matches the member, and
    // its end must not close the newer run.
    if (&queue != m_uploadRequestQueue.get())
        return;
    // Dropped before the result is posted: an observer may start a new upload at once, and its
    // queue would be lost if this came afterwards.
    dropQueue();
    finishUpload();
}

bool UserCenterFavouriteManager::clearEmptyLocalFiles()
{
    // Forces a fresh read, so the answer tells what is really stored.
    m_recordArray.reset();
    const bool archived = !getAllRecords().isEmpty();
    const bool listed = !getAllRecords_Phone().isEmpty();
    // A file without a usable record is deleted, including an archive that cannot be read; the two
    // files are judged separately.
    if (!archived)
        clearLocalFile();
    if (!listed)
        clearLocalFile_Phone();
    return archived || listed;
}

void UserCenterFavouriteManager::finishUpload()
{
    // The outcome is judged by what is left in the files, not by counting answers. If two of three
    // albums were accepted, the third is still stored, so the state is Waiting and the failure is
    // posted. The state is set before posting, so observers already read the new one.
    if (clearEmptyLocalFiles()) {
        m_syncState = SyncStatus::Waiting;
        favouritePost(kNotificationFavoriteUploadFailed);
        return;
    }
    m_syncState = SyncStatus::Done;
    favouritePost(kNotificationFavoriteUploadFinish);
}

void UserCenterFavouriteManager::dropQueue()
{
    if (!m_uploadRequestQueue)
        return;
    m_uploadRequestQueue->reset();
    // A queue may be dropped from inside its own report: it goes later.
    platform::mainthread::async([gone = std::move(m_uploadRequestQueue)] {});
    // An empty member marks that no upload is queued: a second drop returns early, and a late
    // report from the old queue matches nothing.
    m_uploadRequestQueue.reset();
}
