#pragma once
// Live TV from the open API: the list of live channels, and the programme
// guide of one channel for a day. The live-app variants add "poid=10".
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotLiveTVList = "kNotificationGotLiveTVList";
inline constexpr const char* kNotificationGotLiveTVInfo = "kNotificationGotLiveTVInfo";

namespace LiveExtend {

// ------------------------------------------------------------ DataCenter
int requestLiveTVListWithCount(DataCenter& dc, int count, int page);
int requestLiveTVListWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestLiveTVListForLiveAppWithCount(DataCenter& dc, int count, int page);
int requestLiveTVListForLiveAppWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestLiveTVInfoWithCount(DataCenter& dc, int count, int page, int tvId, const QString& dateString);
int requestLiveTVInfoWithRequestItem(DataCenter& dc, const std::shared_ptr<LiveRequestItem>& item);
int requestLiveTVInfoForLiveAppWithCount(DataCenter& dc, int count, int page, int tvId, const QString& dateString);
int requestLiveTVInfoForLiveAppWithRequestItem(DataCenter& dc, const std::shared_ptr<LiveRequestItem>& item);

// None refuses. The channel list attaches the finished HTTP request to its answer.
bool validateLiveTVListRequest(DataCenter& dc, RequestItem& item);
bool validateLiveForLiveAppTVListRequest(DataCenter& dc, RequestItem& item);
bool validateLiveTVInfoRequest(DataCenter& dc, RequestItem& item);
bool validateLiveTVInfoForLiveAppRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
// {"count": number, "list": [LiveVideoItemPtr]} of a status-200 answer, else nothing.
QVariant parseLiveTVListData(DataParser& parser, const QString& text);
// The "data" dictionary with "menu" as [LiveProgramItemPtr]; any other
// answer as its decoded value.
QVariant parseLiveTVInfoData(DataParser& parser, const QString& text);

} // namespace LiveExtend
