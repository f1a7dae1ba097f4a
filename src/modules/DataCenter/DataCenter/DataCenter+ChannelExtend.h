#pragma once
// The channel pages' endpoints on the older web API: the video type, area
// and release-year lists of a channel, its filter parameters, and its
// filtered video list. The answers go to the pages as decoded JSON (the
// three lists as the raw answer text).
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotVideoTypeList_iPhone = "kNotificationGotVideoTypeList_iPhone";
inline constexpr const char* kNotificationGotVideoAreaList_iPhone = "kNotificationGotVideoAreaList_iPhone";
inline constexpr const char* kNotificationGotReleaseYearList_iPhone = "kNotificationGotReleaseYearList_iPhone";
inline constexpr const char* kNotificationGotChannelFilterParams_iPad = "kNotificationGotChannelFilterParams_iPad";
inline constexpr const char* kNotificationGotChannelVideos = "kNotificationGotChannelVideos";

namespace ChannelExtend {

// ------------------------------------------------------------ DataCenter
int requestVideoTypeListWithCategoryID(DataCenter& dc, int categoryID);
int requestVideoTypeListWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestVideoAreaListWithCategoryID(DataCenter& dc, int categoryID);
int requestVideoAreaListWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestReleaseYearListWithCategoryID(DataCenter& dc, int categoryID);
int requestReleaseYearListWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestChannelFilterParamsWithCategoryID(DataCenter& dc, int categoryID);
int requestChannelVideos(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item);

// Refuses category 9001 (user videos have no type list).
bool validateVideoTypeListRequest(DataCenter& dc, RequestItem& item);
bool validateVideoAreaListRequest(DataCenter& dc, RequestItem& item);
bool validateReleaseYearListRequest(DataCenter& dc, RequestItem& item);
bool validateChannelFilterParamsRequest(DataCenter& dc, RequestItem& item);
// Refuses a user-video list (category 9001) with an order other than
// newest (1) or most played (2): it has no address.
bool validateChannelVideosRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
// Each: the decoded JSON, nothing for a text that is not JSON.
QVariant parseVideoTypeListData(DataParser& parser, const QString& text);
QVariant parseVideoAreaListData(DataParser& parser, const QString& text);
QVariant parseReleaseYearListData(DataParser& parser, const QString& text);
QVariant parseChannelFilterParamsData(DataParser& parser, const QString& text);
QVariant parseChannelVideosData(DataParser& parser, const QString& text);

} // namespace ChannelExtend
