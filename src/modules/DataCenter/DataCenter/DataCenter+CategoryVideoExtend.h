#pragma once
// The open-API endpoints behind the album model and the play and download
// engines: an album's information, one page of its videos, one video's
// information and play information, and the usage figures of albums.
//
// Request operations hand the item to the facade with the endpoint's validate
// and parse operations and answer the request id (0 when refused). Validate
// operations run on the engine's copy and build finalUrl; parse operations
// run on a worker thread.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

#include <QStringList>

inline constexpr const char* kNotificationGotCategoryVideoDetailResult = "kNotificationGotCategoryVideoDetailResult";
inline constexpr const char* kNotificationGotCategoryVideosByPageResult = "kNotificationGotCategoryVideosByPageResult";
inline constexpr const char* kNotificationGotVideoPlayInfo = "kNotificationGotVideoPlayInfo";
inline constexpr const char* kNotificationGotUsingProductionData = "kNotificationGotUsingProductionData";

namespace CategoryVideoExtend {

// ------------------------------------------------------------ DataCenter
int requestCategoryVideoDetail(DataCenter& dc, int albumID);
int requestCategoryVideoDetailWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
// 0 without sending anything for a negative album id or size.
int requestCategoryVideosByPage(DataCenter& dc, int albumID, int page, int size, bool orderReverse);
int requestCategoryVideosByPageWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestCategoryVideos(DataCenter& dc, int albumID);
int requestCategoryVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestCategoryVideoItemByVidWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
int requestVideoPlayInfoWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
// Pair texts "cid_sid".
int requestVideoUsingProductionData(DataCenter& dc, const QStringList& pairs);
int requestVideoUsingProductionDataWithRequestItem(DataCenter& dc, const RequestItemPtr& item);

bool validateCategoryVideoDetail(DataCenter& dc, RequestItem& item);
bool validateCategoryVideoByPage(DataCenter& dc, RequestItem& item);
bool validateCategoryVideoItemByVid(DataCenter& dc, RequestItem& item);
bool validateVideoPlayInfo(DataCenter& dc, RequestItem& item);
bool validateVideoUsingProductionData(DataCenter& dc, RequestItem& item);
// {"cid_sid_pairs": every pair followed by ";"}. An argument that is not a
// non-empty array is a programming error (std::invalid_argument "error").
QVariantMap makeupUsingProductionDataPostingParams(const QVariant& pairs);

// ------------------------------------------------------------ DataParser
QVariant parseCategoryVideoDetailData(DataParser& parser, const QString& text);
// {"count": number, "videos": [video dictionaries]} or nothing.
QVariant parseCategoryVideoByPageDataForVideoAlbum(DataParser& parser, const QString& text);
QVariant parseCategoryVideoItemByPVidForVideoAlbum(DataParser& parser, const QString& text);
// A VideoItemPtr refreshed now, or the invalid marker.
QVariant parseVideoPlayInfoData(DataParser& parser, const QString& text);
QVariant parseVideoUsingProductionData(DataParser& parser, const QString& text);

} // namespace CategoryVideoExtend
