#pragma once
// Logging operations of the browsing pages: channels, home page, search,
// topic and theme rows, live TV. Each records one user action (see
// UserActionLogging); arguments typed QVariant travel unchanged in the memo
// (a nil one leaves its key out), texts set the record's fields.
#include <QString>
#include <QVariant>

#include <memory>

class LogItem;

namespace LogCenterChannelExtend {
void loggingEnterChannelEventWithChannelID(const QVariant& channelID, bool isActive);
void loggingChannelCategoryExpansionWithChannelID(const QVariant& channelID, bool useGesture);
void loggingChannelCategorySelectionWithChannelID(const QVariant& channelID, const QVariant& filterGroup,
                                                  const QVariant& filterID);
void loggingChannelVideoSelectionWithChannelID(const QVariant& channelID, const QVariant& viewType, const QString& aid,
                                               const QString& vid);
void loggingChannelExpendChannelSelectWithChannelID(const QVariant& channelID);
void loggingChannelSelectNewVideosWithChannelID(const QVariant& channelID);
void loggingChannelSelectHotVideosWithChannelID(const QVariant& channelID);
void loggingChannelSelectGoodVideosWithChannelID(const QVariant& channelID);
void loggingChannelChangeViewTypeWithChannelID(const QVariant& channelID, bool isPosterView);
void loggingChannelLoadMoreVideosWithChannelID(const QVariant& channelID, int nextPageNumber);
void loggingChannelTapRecommendedVideoWithChannelID(const QVariant& channelID, const QVariant& columnID,
                                                    const QString& aid, const QString& vid);
} // namespace LogCenterChannelExtend

namespace LogCenterHomePageExtend {
void loggingEnterHomePageEventWithActivity(bool activity);
void loggingClickFocusVideoWithVideoTitle(const QString& videoTitle, const QString& aid, const QString& vid);
void loggingClickPlayFromFocusVideoWithVideoTitle(const QString& videoTitle, const QString& aid, const QString& vid);
void loggingClickRecommendVideoWithAid(const QString& aid, const QString& vid, const QVariant& columnID,
                                       const QVariant& actionURL);
void loggingClickRecommendChannelWithChannelName(const QString& channelName, bool isActive, bool useGesture);
void loggingDirectToChannelEventWithColumnID(const QVariant& columnID);
void loggingFocusPosterShowWithAid(const QString& aid, const QString& vid, const QVariant& actionURL, int index);
void loggingFocusPosterTapWithAid(const QString& aid, const QString& vid, const QVariant& actionURL, int index);
} // namespace LogCenterHomePageExtend

namespace LogCenterSearchExtend {
void loggingEnterSearchViewEvent();
void loggingSearchClickSearchReasultWithAid(const QString& aid, const QString& vid, const QVariant& albumIndex,
                                            const QVariant& albumVideoIndex, const QVariant& albumPosterIndex,
                                            const QVariant& videoIndex, const QVariant& filterType,
                                            const QVariant& hotword);
void loggingSearchNoResultWithHotWord(const QVariant& hotWord);
void loggingSearchClickHotWord(const QVariant& hotWord);
void loggingSearchClickSearchFilterWithHotWord(const QString& hotWord, const QString& filter);
void loggingSearchClickSearchHistoryWithHotword(const QVariant& hotWord);
void loggingSearchClickClearSearchHistoryBt();
void loggingSearchGotResultWithHotWord(const QVariant& hotWord, const QVariant& albumCount, const QVariant& videoCount);
// Hands a search record over unchanged, whatever the switch.
void loggingSearchEventWithLogItem(const std::shared_ptr<LogItem>& item);
} // namespace LogCenterSearchExtend

namespace LogCenterSearch {
// Hands a search record over unchanged, whatever the switch.
void loggingSearchActionWithLogItem(const std::shared_ptr<LogItem>& item);
} // namespace LogCenterSearch

// Topic and theme rows; these record whatever the switch.
namespace LogCenterTopics {
void loggingTapTopicItemWithCurrentChannelID(const QString& currentChannelID, const QString& topicType,
                                             const QString& topicID, const QString& aid, const QString& vid);
void loggingTapThemeHistory();
// The category code is accepted and not recorded.
void loggingTapTopicMoreWithCurrentChannelID(const QString& currentChannelID, const QString& topicType,
                                             const QString& topicID, const QString& catecode);
void loggingTapThemeItemWithCurrentChannelID(const QString& currentChannelID, const QString& themeID);
void loggingTapThemeMoreWithCurrentChannelID(const QString& currentChannelID);
} // namespace LogCenterTopics

// Live TV; every record has the video type 1.
namespace LogCenterLiveExtend {
void loggingClickTVStationEventWithTVID(const QString& tvID, bool isActive);
void loggingSwitchTVDateWithTVID(const QString& tvID, const QVariant& date, bool isActive);
void loggingLiveLoadMoreTVStationsWithNextPageNumber(int nextPageNumber);
void loggingLiveClickPlayBtWithStationName(const QString& stationName);
void loggingLiveClickPauseBtWithStationName(const QString& stationName);
} // namespace LogCenterLiveExtend
