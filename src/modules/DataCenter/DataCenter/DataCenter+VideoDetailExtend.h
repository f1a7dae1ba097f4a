#pragma once
// The detail page's endpoints: the older episode list, the comment and
// critics lists, related-video suggestions, the user's score vote and the
// posting of a comment. The comment, vote and posting services have hosts
// of their own (build configuration); comment postings are signed with the
// client's comment-signing text (configuration, never logged).
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotVideoDetails = "kNotificationGotVideoDetails";
inline constexpr const char* kNotificationGotVideoComments = "kNotificationGotVideoComments";
inline constexpr const char* kNotificationGotVideoSuggestions = "kNotificationGotVideoSuggestions";
inline constexpr const char* kNotificationGotVideoCritics = "kNotificationGotVideoCritics";
inline constexpr const char* kNotificationGotUserRatingResult = "kNotificationGotUserRatingResult";
inline constexpr const char* kNotificationGotUserComment = "kNotificationGotUserComment";

namespace VideoDetailExtend {

// ------------------------------------------------------------ DataCenter
int requestVideoDetailsWithSubjectID(DataCenter& dc, int subjectID, int page, int size);
int requestVideoDetails(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestVideoCommentsWithCid(DataCenter& dc, int cid, int aid, int vid, int start, int size);
int requestVideoComments(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestVideoSuggestionsWithCid(DataCenter& dc, int cid, int aid, int playID);
int requestVideoSuggestions(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestVideoCriticsWithAid(DataCenter& dc, int aid, int page, int size);
int requestVideoCritics(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int postScoreWithAid(DataCenter& dc, int aid, int score, int cid);
int sendUserRating(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);
int postUserCommentWithComment(DataCenter& dc, const QString& comment, int aid, int cid, int vid,
                               const QString& passport, const QString& siteIds);
int postUserComment(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);

bool validateVideoDetailsRequest(DataCenter& dc, RequestItem& item);
bool validateVideoCommentsRequest(DataCenter& dc, RequestItem& item);
bool validateVideoSuggestionsRequest(DataCenter& dc, RequestItem& item);
bool validateVideoCriticsRequest(DataCenter& dc, RequestItem& item);
// Refuses a category the score vote does not know.
bool validateUserRatingRequest(DataCenter& dc, RequestItem& item);
bool validatePostUserCommentRequest(DataCenter& dc, RequestItem& item);
// The comment service's object type of a category.
unsigned mapCommentTypeID(unsigned categoryID);
// "sig" of a comment posting: MD5 of passport, time text and signing text.
QString commentSignature(const QString& passport, const QString& timeText);

// ------------------------------------------------------------ DataParser
QVariant parseVideoDetailsData(DataParser& parser, const QString& text);
// {"count": number, "list": [CommentItemPtr]} of a status-1 answer, else nothing.
QVariant parseVideoCommentsData(DataParser& parser, const QString& text);
QVariant parseVideoSuggestionsData(DataParser& parser, const QString& text);
QVariant parseVideoCriticsData(DataParser& parser, const QString& text);
QVariant parseUserRatingData(DataParser& parser, const QString& text);
QVariant parseUserCommentData(DataParser& parser, const QString& text);

} // namespace VideoDetailExtend
