/*
 * Sends the album subscription requests and turns their answers into a status number, a list or a
 * failure dictionary. The builders go through sendRequest, which adds the passport, sets endpoint
 * and parser on the item and gives it to the request channel; the parser runs later, on a worker.
 * The album list also feeds a local copy: an accepted answer for page 1 replaces it, and
 * getSubscribeList answers from it when page 1 is asked for without a network. Both ways build
 * their result with subscribeListResult, so the receiver sees one shape.
 */
#include "modules/UserCenter/UserCenter/UserCenterSubscribeManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <climits>

namespace {


QVariantMap subscribeListResult(const QVariantList& items, qint64 total)
{
    return {{QStringLiteral("subscribedAlbums"), items}, {QStringLiteral("totalCount"), qlonglong(total)}};
}

} // namespace

// The passport is noted even when there is no item to send. The parameters arrive by value, so
// adding "passport" changes only this copy and replaces an entry of that name. The endpoint must
// be set before the item is added, because the channel takes items already prepared.
void UserCenterSubscribeManager::sendRequest(const QString& passport, const RequestItemPtr& item, const char* path,
                                             QVariantMap params, ParseMethod parse)
{
    m_currentPassport = passport;
    if (!item)
        return;
    params.insert(QStringLiteral("passport"), passport);
    UserCenterExtend::setUserCenterEndpoint(*item, path, params, std::move(parse));
    UserCenterRequestManager::shareInstace().addRequestToManager(item);
}

QString UserCenterSubscribeManager::getStringWithAlbumIds(const QStringList& albumIds)
{
    // {"12", "34"} becomes "12,34" and a single id stays as it is. An empty list gives an empty
    // text, and the callers still send their request with it.
    return albumIds.join(QLatin1Char(','));
}

void UserCenterSubscribeManager::addSubscribeRecord(const QString& passport, const RequestItemPtr& item,
                                                    const QStringList& albumIds)
{
    sendRequest(passport, item, "/subscribe/append.json",
                {{QStringLiteral("albumids"), getStringWithAlbumIds(albumIds)}},
                [](DataParser&, const QString& text) { return parseSubscribingStatus(text); });
}

void UserCenterSubscribeManager::removeSubscribeRecord(const QString& passport, const RequestItemPtr& item,
                                                       const QStringList& albumIds)
{
    sendRequest(passport, item, "/subscribe/cancel.json",
                {{QStringLiteral("albumids"), getStringWithAlbumIds(albumIds)}},
                [](DataParser&, const QString& text) { return parseSubscribingStatus(text); });
}

void UserCenterSubscribeManager::consumeSubscribeRecord(const QString& passport, const RequestItemPtr& item,
                                                        const QStringList& albumIds)
{
    sendRequest(passport, item, "/subscribe/consume.json",
                {{QStringLiteral("albumids"), getStringWithAlbumIds(albumIds)}},
                [](DataParser&, const QString& text) { return parseSubscribingStatus(text); });
}

void UserCenterSubscribeManager::checkAlbumsSubscriptionStatus(const QString& passport, const RequestItemPtr& item,
                                                               const QStringList& albumIds)
{
    sendRequest(passport, item, "/subscribe/checkstatus.json", {{QStringLiteral("albumids"), getStringWithAlbumIds(albumIds)}},
                [](DataParser&, const QString& text) { return parseSubscribedStatus(text); });
}

void UserCenterSubscribeManager::updateSubscribeStatus(const QString& passport, const RequestItemPtr& item)
{
    sendRequest(passport, item, "/subscribe/updatealert.json", {},
                [](DataParser&, const QString& text) { return parseSubscribeUpdateStatus(text); });
}

void UserCenterSubscribeManager::getSubscribeList(const QString& passport, const QString& cateCode,
                                                  const RequestItemPtr& item)
{
    // Noted here as well because the offline answer returns without passing through sendRequest.
    m_currentPassport = passport;
    if (!item)
        return;
    // A page text that is empty or no number reads as 0. Such a request is neither answered from
    // the local copy nor allowed to replace it, as both need exactly 1; the service still receives
    // the original text.
    const int page = item->page.toInt();
    m_page = page;
    if (Reachability::currentReachabilityStatus() == platform::NotReachable && page == 1) {
        QVariantList items;
        // An account without a folder gives an empty list, which is delivered as a success and not
        // as an error. Without a network a later page still goes to the channel, since the copy
        // holds the first page only.
        for (const SubscribeItemPtr& record : getLocalSubscribeRecords(passport).value_or(QList<SubscribeItemPtr>()))
            items << QVariant::fromValue(record);
        UserCenterRequestManager::shareInstace().returnSuccessResult(subscribeListResult(items, 0), item);
        return;
    }
    // The answer is judged by the passport and page of its own request.
    sendRequest(passport, item, "/subscribe/list.json",
                {{QStringLiteral("catcode"), cateCode},
                 {QStringLiteral("page"), item->page},
                 {QStringLiteral("pagesize"), item->size}},
                [passport, page](DataParser&, const QString& text) {
                    // Both values are captured copies because m_page and m_currentPassport may
                    // have moved on by the time the answer is parsed. If page 2 is asked for while
                    // page 1 is outstanding, m_page is 2, yet the answer to page 1 still arrives
                    // here with 1 and updates the copy.
                    return UserCenterSubscribeManager::sharedInstance().parseSubscribeAlbumsList(text, passport, page);
                });
}

// ---------------------------------------------------------------- answers

QVariant UserCenterSubscribeManager::parseSubscribingStatus(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    // Success is a bare number taken from the attachment, while a failure is a dictionary.
    // Subscribing, cancelling and consuming share this parser.
    return Shortcuts::integerForKey(*checked.attachment, QStringLiteral("status"));
}

QVariant UserCenterSubscribeManager::parseSubscribedStatus(const QString& text)
{
    const auto answer = UserCenterParser::attachedListText(text, QStringLiteral("albums"));
    if (answer.failure)
        return *answer.failure;
    return answer.list;
}

QVariant UserCenterSubscribeManager::parseSubscribeUpdateStatus(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    return Shortcuts::arrayForKey(*checked.attachment, QStringLiteral("detail"));
}

QVariant UserCenterSubscribeManager::parseSubscribeAlbumsList(const QString& text, const QString& passport, int page)
{
    const auto answer = UserCenterParser::attachedListText(text, QStringLiteral("detailedlist"));
    // Leaving here keeps the local copy and the total count as they were, so a failed refresh does
    // not cost the user the stored list.
    if (answer.failure)
        return *answer.failure;
    const qint64 total = Shortcuts::integerOrNotFoundForKey(answer.attachment, QStringLiteral("total"));
    QVariantList items;
    QVariantList records;
    for (const QVariant& entry : answer.list) {
        // Entries that are not dictionaries are dropped, so the list can be shorter than the
        // service sent.
        if (!Shortcuts::isDictionary(entry))
            continue;
        const SubscribeItemPtr item = SubscribeItem::initWithDictionary(entry.toMap());
        items << QVariant::fromValue(item);
        // The same albums are kept in two forms: objects for the receiver, and plain dictionaries
        // for the file, which getLocalSubscribeRecords turns back into objects.
        records << item->convertToDictionary();
    }
    // Later pages must not reach the copy, or it would hold page 3, for example, in place of the
    // first. An accepted but empty first page does replace it, with an empty list.
    if (page == 1)
        restoreRecordsFromCloud(records, passport);
    // The member is an int, so a total of 3000000000 is stored as 2147483647, while the result
    // below carries the full number. It is atomic because a worker writes it here and other
    // threads may read it.
    m_totalCount = int(std::clamp<qint64>(total, INT_MIN, INT_MAX));
    return subscribeListResult(items, total);
}

// ---------------------------------------------------------------- local copy

QString UserCenterSubscribeManager::localCopyPath(const QString& passport)
{
    return UserCenterFiles::accountFile(passport, kLocalCopyFileName);
}

void UserCenterSubscribeManager::restoreRecordsFromCloud(const QVariantList& records, const QString& passport)
{
    m_localCopy.replace(records, passport);
}

bool UserCenterSubscribeManager::clear(const QString& passport)
{
    return m_localCopy.clear(passport);
}

std::optional<QList<SubscribeItemPtr>> UserCenterSubscribeManager::getLocalSubscribeRecords(const QString& passport) const
{
    const std::optional<QVariantList> entries = m_localCopy.read(passport);
    // No value means that nothing could be read for the account, which callers can tell from a
    // copy that was read and holds no albums.
    if (!entries)
        return std::nullopt;
    QList<SubscribeItemPtr> records;
    for (const QVariant& entry : *entries)
        if (Shortcuts::isDictionary(entry))
            records << SubscribeItem::initWithDictionary(entry.toMap());
    return records;
}

void UserCenterSubscribeManager::requestSubscribeFirstPageDidFinish(const ResponseItemPtr& response)
{
    // Without a response nothing is posted. The page is not checked here, so the caller must pass
    // only answers to a first page.
    if (response)
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationUpdateSubscribeFirstPage),
                                                           nullptr, response->responseDictionary());
}
