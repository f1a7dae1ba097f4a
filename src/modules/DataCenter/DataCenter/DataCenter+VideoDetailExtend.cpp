/*
 * Prepares and parses the requests behind a video's detail page: episode list, comments,
 * suggestions, critics, score vote and comment posting. The functions taking plain numbers pack
 * them into a request item and pass it to the variant that takes an item, which sends it with its
 * validate and parse functions. Validation names the notification, checks the item's type and
 * builds the URL or, for a posted comment, the form fields. Comment and critic lists become
 * CommentItem objects, while the other answers are handed on as decoded JSON. The item fields are
 * reused with different meanings, so the same id may sit in another field from one request to the
 * next.
 */
#include "modules/DataCenter/DataCenter/DataCenter+VideoDetailExtend.h"

#include "modules/DataCenter/DataCenter/SupportItems/CommentItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace EndpointSupport;
using namespace Shortcuts;

namespace VideoDetailExtend {

namespace {

// Answers null when the item is not of the wanted class; the validate functions then return false,
// which refuses the request.
template <class Item>
Item* as(RequestItem& item)
{
    return dynamic_cast<Item*>(&item);
}

// {"count", "list"} of a comment-service answer (its success status is 1).
QVariant parseCommentList(const QString& text, const char* countKey, void (CommentItem::*fill)(const QVariantMap&))
{
    // Any status other than 1 gives an invalid QVariant, which differs from a successful answer
    // with an empty list.
    const auto answer = answerWithStatus(text, 1);
    if (!answer)
        return QVariant();
    const QVariantMap data = dictionaryForKey(*answer, u"data"_s);
    QVariantList items;
    for (const QVariant& element : arrayForKey(data, u"list"_s)) {
        // Elements that are not dictionaries are skipped, so the list can be shorter than the one
        // received.
        if (!isDictionary(element))
            continue;
        auto item = std::make_shared<CommentItem>();
        ((*item).*fill)(element.toMap());
        items.append(QVariant::fromValue(item));
    }
    // The count is the number the service reports under countKey, not the length of this list: a
    // page of 20 comments out of 135 gives count 135 with 20 items.
    return QVariantMap{{u"count"_s, integerForKey(data, QString::fromUtf8(countKey))}, {u"list"_s, items}};
}

} // namespace

// Translates a category id into the comment service's object type; ids without a case pass
// through, so 1 gives 1000 and 2 stays 2. Reading and posting comments both go through it, which
// keeps a new comment under the same type that the list asks for.
unsigned mapCommentTypeID(unsigned categoryID)
{
    switch (categoryID) {
    case 1: return 1000;
    case 25: return 1300;
    case 99: return 6;
    case 103: return 9001;
    default: return categoryID;
    }
}

// ------------------------------------------------------------ episode list

int requestVideoDetailsWithSubjectID(DataCenter& dc, int subjectID, int page, int size)
{
    auto item = std::make_shared<VideoRequestItem>();
    item->subjectID = QString::number(subjectID);
    item->page = QString::number(page);
    item->size = QString::number(size);
    // Set only on this route; an item passed straight to requestVideoDetails keeps its caller's
    // setting.
    item->shouldParseResult = false;
    return requestVideoDetails(dc, item);
}

int requestVideoDetails(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoDetailsRequest, parseVideoDetailsData);
}

bool validateVideoDetailsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoDetails), {}, {});
    const auto* video = as<VideoRequestItem>(item);
    if (!video)
        return false;
    // Has to run before the URL is filled, because both the page and size parameters and the
    // pagecut choice read the resulting values.
    item.validatePageAndSizeWithPage(u"1"_s, u"30"_s);
    // The last value follows from the size: "30" gives pagecut=1, while a size of "0" gives
    // pagecut=0.
    setFilledURL(item, u"%@/client/tv/listvideo.action?device=ipad&mobile=phone&p=%@&n=%@&subjectId=%@&pagecut=%d"_s,
                 config().urlBase_yule(),
                 {item.page, item.size, video->subjectID, integerValue(item.size) > 0 ? u"1"_s : u"0"_s});
    item.loadImdiately = true;
    return true;
}

QVariant parseVideoDetailsData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

// ------------------------------------------------------------ comments

int requestVideoCommentsWithCid(DataCenter& dc, int cid, int aid, int vid, int start, int size)
{
    // Here aid goes into subjectID and vid into videoID. The start value travels in the page field
    // and is sent unchanged as "start", so it is not multiplied by the size.
    auto item = std::make_shared<VideoRequestItem>();
    item->categoryID = QString::number(cid);
    item->subjectID = QString::number(aid);
    item->videoID = QString::number(vid);
    item->page = QString::number(start);
    item->size = QString::number(size);
    return requestVideoComments(dc, item);
}

int requestVideoComments(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoCommentsRequest, parseVideoCommentsData);
}

bool validateVideoCommentsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoComments), {}, {});
    const auto* video = as<VideoRequestItem>(item);
    if (!video)
        return false;
    const QString type = QString::number(mapCommentTypeID(unsigned(integerValue(item.categoryID))));
    const QString list = commentServiceHost() + u"/reply/list.do"_s;
    // The video is the main object and the album only narrows it. With an album id of 0 the
    // subobjid parameter is left out altogether, not sent as 0.
    if (integerValue(video->subjectID) != 0)
        setFilledURL(item, u"%@?objtype=%d&objid=%@&subobjid=%@&pagetype=data&size=%@&start=%@"_s, list,
                     {type, video->videoID, video->subjectID, item.size, item.page});
    else
        setFilledURL(item, u"%@?objtype=%d&objid=%@&pagetype=data&size=%@&start=%@"_s, list,
                     {type, video->videoID, item.size, item.page});
    item.loadImdiately = true;
    return true;
}

QVariant parseVideoCommentsData(DataParser&, const QString& text)
{
    // Differs from the critics list only in the key of the total and in the CommentItem method
    // that fills each entry.
    return parseCommentList(text, "allCount", &CommentItem::fromCommentDictionary);
}

// ------------------------------------------------------------ suggestions

int requestVideoSuggestionsWithCid(DataCenter& dc, int cid, int aid, int playID)
{
    // The album id goes into videoID here, unlike in the comment list, and is sent as subjectId.
    // An item built by hand must follow the same layout.
    auto item = std::make_shared<VideoRequestItem>();
    item->categoryID = QString::number(cid);
    item->videoID = QString::number(aid);
    item->playID = QString::number(playID);
    return requestVideoSuggestions(dc, item);
}

int requestVideoSuggestions(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoSuggestionsRequest, parseVideoSuggestionsData);
}

bool validateVideoSuggestionsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoSuggestions), {}, {});
    const auto* video = as<VideoRequestItem>(item);
    if (!video)
        return false;
    // Only the size matters in the end, since the URL below always asks for p=1; a page set by the
    // caller has no effect.
    item.validatePageAndSizeWithPage(u"1"_s, u"6"_s);
    setFilledURL(item, u"%@/api/searchRecommend.action?&cid=%@&subjectId=%@&playId=%@&plat=1&sver=%@&p=1&s=%@"_s,
                 config().urlBase(),
                 {item.categoryID, video->videoID, video->playID, config().appVersion(), item.size});
    item.loadImdiately = true;
    return true;
}

QVariant parseVideoSuggestionsData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

// ------------------------------------------------------------ critics

int requestVideoCriticsWithAid(DataCenter& dc, int aid, int page, int size)
{
    // As with suggestions, the videoID field carries the album id.
    auto item = std::make_shared<VideoRequestItem>();
    item->videoID = QString::number(aid);
    item->page = QString::number(page);
    item->size = QString::number(size);
    return requestVideoCritics(dc, item);
}

int requestVideoCritics(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoCriticsRequest, parseVideoCriticsData);
}

bool validateVideoCriticsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoCritics), {}, {});
    const auto* video = as<VideoRequestItem>(item);
    if (!video)
        return false;
    // The parameters are part of the path, so their order is fixed: page 2, size 20 and id 55 end
    // in "-2-20-0-55.html". No defaults are filled in here, so the caller has to supply page and
    // size.
    setFilledURL(item, u"%@/user/entries.-15-gbk-%@-%@-0-%@.html"_s, commentServiceHost(),
                 {item.page, item.size, video->videoID});
    item.loadImdiately = true;
    return true;
}

QVariant parseVideoCriticsData(DataParser&, const QString& text)
{
    return parseCommentList(text, "totalSize", &CommentItem::fromCriticsDictionary);
}

// ------------------------------------------------------------ score vote

int postScoreWithAid(DataCenter& dc, int aid, int score, int cid)
{
    // The score travels as text in userInput and is worked on only during validation.
    auto item = std::make_shared<UserInputRequestItem>();
    item->videoID = QString::number(aid);
    item->userInput = QString::number(score);
    item->categoryID = QString::number(cid);
    return sendUserRating(dc, item);
}

int sendUserRating(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateUserRatingRequest, parseUserRatingData);
}

bool validateUserRatingRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotUserRatingResult), {}, {});
    auto* input = as<UserInputRequestItem>(item);
    // calculateScore() must succeed before voteID, subType and checkitemId are read for the URL.
    // If it returns false, no vote is sent.
    if (!input || !input->calculateScore())
        return false;
    setFilledURL(item,
                 QString::fromUtf8("%@/answer.jhtm?voteId=%d&subType=%d&subId=%@&listAnswer%5B0%5D.questionId=224"
                   "&listAnswer%5B0%5D.checkitemId=%d"),
                 voteServiceHost(),
                 {QString::number(input->voteID), QString::number(input->subType), input->videoID,
                  QString::number(input->checkitemId)});
    // The vote is the only request in this group that is not marked for immediate loading.
    item.loadImdiately = false;
    return true;
}

QVariant parseUserRatingData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

// ------------------------------------------------------------ comment posting

int postUserCommentWithComment(DataCenter& dc, const QString& comment, int aid, int cid, int vid,
                               const QString& passport, const QString& siteIds)
{
    auto item = std::make_shared<UserInputRequestItem>();
    item->userInput = comment;
    // For posting, the album id goes into playID and the video id into videoID; they are sent as
    // subobjid and objid, the same roles they have in the comment list.
    item->playID = QString::number(aid);
    item->categoryID = QString::number(cid);
    item->videoID = QString::number(vid);
    item->userInfo = passport;
    item->siteIds = siteIds;
    return postUserComment(dc, item);
}

int postUserComment(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validatePostUserCommentRequest, parseUserCommentData);
}

// Hashes passport, time and signing text joined in this order without separators. A change to the
// order or to the time format gives a different signature.
QString commentSignature(const QString& passport, const QString& timeText)
{
    return StringAdditions::md5Hash(passport + timeText + commentSigningText());
}

bool validatePostUserCommentRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotUserComment), {}, {});
    const auto* input = as<UserInputRequestItem>(item);
    if (!input)
        return false;
    // Fixed notation with no decimals gives whole seconds, so 1700000000.6 becomes "1700000001";
    // the default format would shorten it to "1.7e+09". The text is made once because the
    // signature and the "time" field must agree exactly.
    const QString timeText = QString::number(DateAdditions::timeIntervalSince1970(), 'f', 0);
    const QString passport = item.userInfo.toString();
    // The values go into the item's parameters and not into the URL, which therefore has no query.
    // Entries the caller already placed there stay unless they use one of these names.
    auto& fields = item.additionalParams;
    fields.insert(u"passport"_s, passport);
    fields.insert(u"sig"_s, commentSignature(passport, timeText));
    fields.insert(u"time"_s, timeText);
    fields.insert(u"plat"_s, config().plat());
    fields.insert(u"objid"_s, input->videoID);
    // Only an empty text leaves the field out. An album id of 0 arrives as "0" and is sent.
    if (!input->playID.isEmpty())
        fields.insert(u"subobjid"_s, input->playID);
    fields.insert(u"content"_s, input->userInput);
    fields.insert(u"uploadFrom"_s, config().from());
    // Tests for null, not for empty: a default-constructed QString omits replyIds, while an empty
    // but non-null one sends the field without a value.
    if (!input->siteIds.isNull())
        fields.insert(u"replyIds"_s, input->siteIds);
    fields.insert(u"objtype"_s, QString::number(mapCommentTypeID(unsigned(integerValue(item.categoryID)))));
    item.finalUrl = userVideoHost() + u"/reply/save.do"_s;
    // The other requests in this group leave the HTTP type alone; this one is switched to POST to
    // carry the comment and its signature.
    item.httpType = RequestHttpTypePost;
    item.loadImdiately = true;
    return true;
}

QVariant parseUserCommentData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

} // namespace VideoDetailExtend
