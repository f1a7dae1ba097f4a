#pragma once
// The requests the client makes around launch: loading-page pictures (older
// web API and open API), the start-up report, the per-device configuration
// (IP limit, cellular playback), the version check and the server switches.
// The start-up report, configuration and version parse operations hand their
// result to the configuration centre themselves; the server switches are
// answered to the facade, which stores them and posts
// "kNotificationGotRootControlData".
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotLoadingPage = "kNotificationGotLoadingPage";
inline constexpr const char* kNotificationSentStartupResult = "kNotificationSentStartupResult";
inline constexpr const char* kNotificationGotIPAnd3GResult = "kNotificationGotIPAnd3GResult";
inline constexpr const char* kNotificationGotUpdateResult = "kNotificationGotUpdateResult";

namespace StartupExtend {

// ------------------------------------------------------------ DataCenter
int requestLoadingPage(DataCenter& dc);
int requestLoadingPageWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestOpenLoadingPage(DataCenter& dc);
int requestOpenLoadingPageWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int sendStartupInfo(DataCenter& dc);
int sendStartupInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestIPAnd3GInfo(DataCenter& dc);
int requestIPAnd3GInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestUpdateInfo(DataCenter& dc);
int requestUpdateInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestRootControlData(DataCenter& dc);
int requestNewRootControlDataWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
// Sends nothing; answers 0.
int requestInitService(DataCenter& dc);
int requestInitServiceWithRequestItem(DataCenter& dc, const RequestItemPtr& item);

// The switch answer: stored by the configuration (and its cache file), then
// "kNotificationGotRootControlData" with the change report when it has entries.
void requestNewRootControlDataFinished(DataCenter& dc, const ResponseItemPtr& response);
void requestNewRootControlDataFailed(DataCenter& dc, const ResponseItemPtr& response);

bool validateLoadingPage(DataCenter& dc, RequestItem& item);
bool validateOpenLoadingPage(DataCenter& dc, RequestItem& item);
bool validateStartupInfo(DataCenter& dc, RequestItem& item);
bool validateIPAnd3GInfo(DataCenter& dc, RequestItem& item);
bool validateUpdateInfo(DataCenter& dc, RequestItem& item);
bool validateNewRootControlDataRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
QVariant parseLoadingPageData(DataParser& parser, const QString& text);
QVariant parseOpenLoadingPageData(DataParser& parser, const QString& text);
// One open-API loading entry as the launch page's loading-page record.
QVariantMap convertOriDictToFinalDict(const QVariantMap& entry);
QVariant parseStartupInfo(DataParser& parser, const QString& text);
QVariant parseIPAnd3GInfo(DataParser& parser, const QString& text);
QVariant parseUpdateInfo(DataParser& parser, const QString& text);
QVariant parseNewRootControleResultData(DataParser& parser, const QString& text);

} // namespace StartupExtend
