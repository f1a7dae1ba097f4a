#pragma once
// The home page's endpoints on the older web API: focus videos, home
// topics, the videos of a topic, and the theme strip.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotFocusVideos = "kNotificationGotFocusVideos";
inline constexpr const char* kNotificationGotHomePageTopics = "kNotificationGotHomePageTopics";
inline constexpr const char* kNotificationGotTopicVideos = "kNotificationGotTopicVideos";
inline constexpr const char* kNotificationGotThemeInfo = "kNotificationGotThemeInfo";
// Keys of the theme answer: the web address of the theme list page, and a
// list of ThemeItemPtr.
inline constexpr const char* kNotificationThemeInfoDicKeyThemesWebUrl = "kNotificationThemeInfoDicKeyThemesWebUrl";
inline constexpr const char* kNotificationThemeInfoDicKeyThemesList = "kNotificationThemeInfoDicKeyThemesList";

namespace HomePageExtend {

// ------------------------------------------------------------ DataCenter
int requestFocusVideos(DataCenter& dc);
int requestFocusVideosWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestHomePageTopics(DataCenter& dc);
int requestHomePageTopicsWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestTopicVideosWithTopicID(DataCenter& dc, int topicID, const QString& page = QString(),
                                  const QString& size = QString());
// A null item becomes a plain one.
int requestTopicVideos(DataCenter& dc, RequestItemPtr item);
int requestThemeInfoWithPageSize(DataCenter& dc, int size);
int requestThemeInfo(DataCenter& dc, const RequestItemPtr& item);

bool validateFocusVideosRequest(DataCenter& dc, RequestItem& item);
bool validateHomePageTopicsRequest(DataCenter& dc, RequestItem& item);
bool validateTopicVideosRequest(DataCenter& dc, RequestItem& item);
// Refuses an item without size.
bool validateThemeInfoRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
QVariant parseFocusVideosData(DataParser& parser, const QString& text);
QVariant parseHomePageTopicsData(DataParser& parser, const QString& text);
QVariant parseTopicVideoData(DataParser& parser, const QString& text);
// {web address, [ThemeItemPtr]} or nothing without "subjectListH5Adress".
QVariant parseThemeInfoData(DataParser& parser, const QString& text);

} // namespace HomePageExtend
