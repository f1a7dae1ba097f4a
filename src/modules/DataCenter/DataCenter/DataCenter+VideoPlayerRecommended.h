#pragma once
// Videos recommended next to a video; the album model asks for them
// through VideoAlbumServices, which uses this endpoint by default.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

#include <functional>

inline constexpr const char* kDataCenterRecommendedVideosNotificationRequestCompleted =
    "kDataCenterRecommendedVideosNotificationRequestCompleted";

namespace VideoPlayerRecommended {

int requestRecommendedVideosWithCategoryID(DataCenter& dc, const QString& categoryID, const QString& videoID,
                                           const QString& pageSize);
// A new item, set up by the callback (when given), then sent.
int requestRecommendedVideosWithSettingsCallback(DataCenter& dc,
                                                 const std::function<void(VideoRequestItem&)>& settings);
int requestRecommendedVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);
// Never refuses: videoTypeID (cid), size (pageSize) and playID (vid).
bool validateRecommendedVideosRequest(DataCenter& dc, RequestItem& item);
// A list of VideoAlbumPtr, or nothing when no album results.
QVariant parseRecommendedVideoData(DataParser& parser, const QString& text);

} // namespace VideoPlayerRecommended
