#pragma once
// The open API's channel structure and video lists: the channel list, the
// columns and filters of a channel, the videos of a column, a channel's
// search-filtered album list and its activity zone. The channel, column and
// filter answers say whether they differ from what the channel data manager
// keeps ("hasUpdate").
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotChannelList = "kNotificationGotChannelList";
inline constexpr const char* kNotificationGotTopicList = "kNotificationGotTopicList";
inline constexpr const char* kNotificationGotFilterList = "kNotificationGotFilterList";
inline constexpr const char* kNotificationGotVideoList = "kNotificationGotVideoList";
inline constexpr const char* kNotificationGotSearchVideoList = "kNotificationGotSearchVideoList";
inline constexpr const char* kNotificationGotActivityZoneReslut = "kNotificationGotActivityZoneReslut";

class ChannelRequestItem;

namespace OpenChannelExtend {

// ------------------------------------------------------------ DataCenter
int requestOpenChannelList(DataCenter& dc);
int requestOpenChannelList(DataCenter& dc, const RequestItemPtr& item);
int requestOpenTopicList(DataCenter& dc, const RequestItemPtr& item);
// The requester sets finalUrl.
int requestOpenFilterList(DataCenter& dc, const RequestItemPtr& item);
int requestOpenVideoList(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item);
int requestOpenSearchVideoList(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item);
int requestActivityZoneWithRequestItem(DataCenter& dc, const RequestItemPtr& item);

bool validateOpenChannelListRequest(DataCenter& dc, RequestItem& item);
bool validateOpenTopicListRequest(DataCenter& dc, RequestItem& item);
bool validateOpenFilterListRequest(DataCenter& dc, RequestItem& item);
bool validateOpenVideoListRequest(DataCenter& dc, RequestItem& item);
bool validateOpenSearchVideoListRequest(DataCenter& dc, RequestItem& item);
bool validateActivityZoneDataRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
// {"hasUpdate", "channelList": [ChannelItemPtr]}
QVariant parseOpenChannelListRequest(DataParser& parser, const QString& text);
// {"hasUpdate", "topicList": [ChannelTopicItemPtr]}
QVariant parseOpenTopicListRequest(DataParser& parser, const QString& text);
// {"hasUpdate", "filterList": [ChannelFilterItemPtr]}
QVariant parseOpenFilterListRequest(DataParser& parser, const QString& text);
// {"count", "videos": [VideoAlbumPtr]}
QVariant parseOpenVideoListRequestForVideoAlbum(DataParser& parser, const QString& text);
QVariant parseOpenVideoListRequest(DataParser& parser, const QString& text);
QVariant parseOpenSearchVideoListRequestForVideoAlbum(DataParser& parser, const QString& text);
// {"count", "models": [ModualItemPtr]}
QVariant parseOpenNewHomePageModualListRequest(DataParser& parser, const QString& text);
QVariant parseActivityZoneResultData(DataParser& parser, const QString& text);

} // namespace OpenChannelExtend
