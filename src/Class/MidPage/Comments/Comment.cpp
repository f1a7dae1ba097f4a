/*
 * Sends list, review, vote and posting requests to the shared DataCenter and turns the answers,
 * which arrive as notifications, into delegate calls. Except for votes, a request method uses its
 * stored id to cancel its predecessor; the matching handler sets that id back to zero, finds the
 * delegate through its guard and picks the finish or the failed callback. Lists and postings
 * report to the comment delegate, reviews to the critics delegate. An answer that finds no
 * delegate is dropped.
 */
#include "Class/MidPage/Comments/Comment.h"

#include "modules/DataCenter/DataCenter/DataCenter+VideoDetailExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/AlertView.h"

#include <optional>

namespace {

// The answer's dictionary when the request succeeded with a non-empty one.
std::optional<QVariantMap> commentAnswerDictionary(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    // A missing response, a non-zero return code, a missing dictionary and an empty one all become
    // nullopt, so the handlers need a single failure branch.
    if (!response || response->returnCode != 0 || !response->hasResponseDictionary())
        return std::nullopt;
    const QVariantMap answer = response->responseDictionary();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

} // namespace

Comment::Comment()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto on = [this, &center](const char* name, void (Comment::*handler)(const QVariantMap&)) {
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                 [this, handler](const platform::Notification& n) {
                                                     (this->*handler)(n.userInfo);
                                                 }));
    };
    on(kNotificationGotVideoComments, &Comment::getCommentListRequestFinish);
    on(kNotificationGotVideoCritics, &Comment::getCriticsListRequestFinish);
    on(kNotificationGotUserRatingResult, &Comment::postScoreRequestFinish);
    on(kNotificationGotUserComment, &Comment::postCommentRequestFinish);
}

Comment::~Comment()
{
    // The handlers capture this, so the observer tokens go first and the cancelling runs with no
    // handler left to call.
    m_observers.clear();
    cancelAllRequests();
}

void Comment::setCommentDelegate(CommentDelegate* delegate, QObject* guard)
{
    m_commentDelegate = delegate;
    m_commentGuard = guard;
}

void Comment::setCriticsDelegate(CommentDelegate* delegate, QObject* guard)
{
    m_criticsDelegate = delegate;
    m_criticsGuard = guard;
}

CommentDelegate* Comment::commentDelegate() const
{
    // The guard is a QPointer and turns null when its object is destroyed, so the raw pointer is
    // not handed out after that. A null guard silences the delegate too.
    return m_commentGuard ? m_commentDelegate : nullptr;
}

CommentDelegate* Comment::criticsDelegate() const
{
    return m_criticsGuard ? m_criticsDelegate : nullptr;
}

// Moves begin and end inward past blanks and measures what is left; the text itself stays
// unchanged, so postCommentWithAid sends it with its outer blanks. For "  ab\t" begin stops at 2
// and end at 4, giving length 2. A text of blanks gives 0 and the "comment nul" alert, 201
// characters the other one. Line breaks count as characters.
bool Comment::makeSureCommentText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    const qsizetype length = end - begin;
    if (length >= 1 && length <= 200)
        return true;
    const QString message = platform::localizedString(length < 1 ? QStringLiteral("comment nul")
                                                                  : QStringLiteral("too much words"));
    auto* alert = new platform::ui::AlertView(platform::localizedString(QStringLiteral("Notice")), message, nullptr,
                                              nullptr, platform::localizedString(QStringLiteral("OK")));
    alert->show();
    return false;
}

void Comment::postCommentWithAid(int aid, const QString& text, const QString& passport, const QString& siteIds,
                                 int vid, int cid)
{
    if (!makeSureCommentText(text))
        return;
    auto& dc = DataCenter::sharedCenter();
    if (m_postCommentRequestId)
        dc.cancelDataRequestWithRequestID(m_postCommentRequestId);
    // The ids go out as aid, cid, vid, while this method receives vid before cid; all are int, so
    // a swap would compile unnoticed.
    m_postCommentRequestId =
        VideoDetailExtend::postUserCommentWithComment(dc, text, aid, cid, vid, passport, siteIds);
}

void Comment::getCommentListWithAid(int aid, int cid, int vid, int start)
{
    auto& dc = DataCenter::sharedCenter();
    if (m_getCommentRequestId)
        dc.cancelDataRequestWithRequestID(m_getCommentRequestId);
    m_getCommentRequestId = VideoDetailExtend::requestVideoCommentsWithCid(dc, cid, aid, vid, start, kPageSize);
}

void Comment::getCriticsListWithAid(int aid, int page)
{
    auto& dc = DataCenter::sharedCenter();
    if (m_getCriticsRequestId)
        dc.cancelDataRequestWithRequestID(m_getCriticsRequestId);
    m_getCriticsRequestId = VideoDetailExtend::requestVideoCriticsWithAid(dc, aid, page, kPageSize);
}

void Comment::postScoreWithAid(int aid, int score, int cid)
{
    // No id is kept, so a later vote does not cancel this one and cancelAllRequests does not reach
    // it.
    VideoDetailExtend::postScoreWithAid(DataCenter::sharedCenter(), aid, score, cid);
}

void Comment::cancelAllRequests()
{
    auto& dc = DataCenter::sharedCenter();
    // Loops over pointers so that the zero reaches the members themselves; an id of zero means
    // nothing to cancel.
    for (int* id : {&m_getCommentRequestId, &m_getCriticsRequestId, &m_postCommentRequestId}) {
        if (*id)
            dc.cancelDataRequestWithRequestID(*id);
        *id = 0;
    }
}

void Comment::getCommentListRequestFinish(const QVariantMap& userInfo)
{
    // Cleared before the delegate runs: if its callback starts another list request, the new id
    // must not be wiped afterwards.
    m_getCommentRequestId = 0;
    CommentDelegate* delegate = commentDelegate();
    if (!delegate)
        return;
    if (const auto answer = commentAnswerDictionary(userInfo))
        delegate->getCommentRequestFinish(*answer);
    else
        delegate->getCommentRequestFailed();
}

void Comment::getCriticsListRequestFinish(const QVariantMap& userInfo)
{
    m_getCriticsRequestId = 0;
    CommentDelegate* delegate = criticsDelegate();
    if (!delegate)
        return;
    if (const auto answer = commentAnswerDictionary(userInfo))
        delegate->getCriticsRequestFinish(*answer);
    else
        delegate->getCriticsRequestFailed();
}

void Comment::postCommentRequestFinish(const QVariantMap& userInfo)
{
    m_postCommentRequestId = 0;
    CommentDelegate* delegate = commentDelegate();
    if (!delegate)
        return;
    const auto answer = commentAnswerDictionary(userInfo);
    if (!answer) {
        delegate->postCommentRequestFailed(QString());
        return;
    }
    // Only status 1 counts as posted; a missing status converts to 0 and is reported as a refusal,
    // with whatever status text the answer carries.
    if (answer->value(QStringLiteral("status")).toInt() == 1)
        delegate->postCommentRequestFinish();
    else
        delegate->postCommentRequestFailed(answer->value(QStringLiteral("statusText")).toString());
}

void Comment::postScoreRequestFinish(const QVariantMap&)
{
    // The vote's answer is only read for its return code; nobody is told.
}
