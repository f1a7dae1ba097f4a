/*
 * Turns events of the browsing pages into action records: a function picks a numeric action ID and
 * gives send a lambda that fills in the record's fields and memo entries. Small helpers carry the
 * shapes that several events share, such as channel only, keywords only, focus poster, topic row
 * and live TV. The lambdas capture the arguments by reference, so they must run before the logging
 * function returns. Topic rows pass Check::Skip, while two search functions bypass send and hand a
 * ready-made LogItem to LogCenter.
 */
#include "modules/LogCenter/LogCenter+Browsing.h"

#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/Logging/UserActionLogging.h"

using namespace UserActionLogging;
using Item = DMUserActionLogItem;

namespace {
// Memo key shared by the channel events and the home page entry, so that both name the channel in
// the same way.
const QString kChannelID = QStringLiteral("channel_id");

// For events whose only detail is the channel; the action ID alone then says what was done.
void sendWithChannel(unsigned actionID, const QVariant& channelID)
{
    send(actionID, [&](Item& item) { setMemo(item, kChannelID, channelID); });
}
} // namespace

namespace LogCenterChannelExtend {

void loggingEnterChannelEventWithChannelID(const QVariant& channelID, bool isActive)
{
    // The home page entry uses 5006 too, with "0" as its channel, so channel_id is what separates
    // a home page record from a channel record.
    send(5006, [&](Item& item) {
        item.isUserAction = isActive;
        setMemo(item, kChannelID, channelID);
    });
}

void loggingChannelCategoryExpansionWithChannelID(const QVariant& channelID, bool useGesture)
{
    send(5004, [&](Item& item) {
        // The gesture flag passes through invertedText here but through boolText in action 4003.
        // Keep the helper that belongs to each action, or its new records will not compare with
        // its old ones.
        item.actionValue = invertedText(useGesture);
        setMemo(item, kChannelID, channelID);
    });
}

void loggingChannelCategorySelectionWithChannelID(const QVariant& channelID, const QVariant& filterGroup,
                                                  const QVariant& filterID)
{
    send(5002, [&](Item& item) {
        // The filter is named by two entries, its group and its id within the call; a null one
        // drops out without affecting the other.
        setMemo(item, kChannelID, channelID);
        setMemo(item, QStringLiteral("type_group"), filterGroup);
        setMemo(item, QStringLiteral("type_id"), filterID);
    });
}

void loggingChannelVideoSelectionWithChannelID(const QVariant& channelID, const QVariant& viewType, const QString& aid,
                                               const QString& vid)
{
    send(5005, [&](Item& item) {
        // The video's ids go into fields of the record, while the channel and view type are memo
        // entries.
        item.aid = aid;
        item.vid = vid;
        setMemo(item, kChannelID, channelID);
        setMemo(item, QStringLiteral("view_type"), viewType);
    });
}

void loggingChannelExpendChannelSelectWithChannelID(const QVariant& channelID)
{
    sendWithChannel(5007, channelID);
}

void loggingChannelSelectNewVideosWithChannelID(const QVariant& channelID)
{
    sendWithChannel(5008, channelID);
}

void loggingChannelSelectHotVideosWithChannelID(const QVariant& channelID)
{
    sendWithChannel(5009, channelID);
}

void loggingChannelSelectGoodVideosWithChannelID(const QVariant& channelID)
{
    sendWithChannel(5010, channelID);
}

void loggingChannelChangeViewTypeWithChannelID(const QVariant& channelID, bool isPosterView)
{
    send(5011, [&](Item& item) {
        setMemo(item, kChannelID, channelID);
        // A poster view is recorded as 1 and any other as 0. Action 5005 uses the same key but
        // stores whatever value its caller gives.
        setMemo(item, QStringLiteral("view_type"), isPosterView ? 1 : 0);
    });
}

void loggingChannelLoadMoreVideosWithChannelID(const QVariant& channelID, int nextPageNumber)
{
    send(5012, [&](Item& item) {
        setMemo(item, kChannelID, channelID);
        setMemo(item, QStringLiteral("page"), nextPageNumber);
    });
}

void loggingChannelTapRecommendedVideoWithChannelID(const QVariant& channelID, const QVariant& columnID,
                                                    const QString& aid, const QString& vid)
{
    send(5013, [&](Item& item) {
        setMemo(item, kChannelID, channelID);
        setMemo(item, QStringLiteral("column_id"), columnID);
        item.aid = aid;
        item.vid = vid;
    });
}

} // namespace LogCenterChannelExtend

namespace LogCenterHomePageExtend {

void loggingEnterHomePageEventWithActivity(bool activity)
{
    send(5006, [&](Item& item) {
        item.isUserAction = activity;
        setMemo(item, kChannelID, QStringLiteral("0"));
    });
}

// The title is accepted but not recorded; only the two ids reach the record. The same holds for
// the play event below.
void loggingClickFocusVideoWithVideoTitle(const QString&, const QString& aid, const QString& vid)
{
    sendWithIds(3001, aid, vid);
}

void loggingClickPlayFromFocusVideoWithVideoTitle(const QString&, const QString& aid, const QString& vid)
{
    sendWithIds(3002, aid, vid);
}

void loggingClickRecommendVideoWithAid(const QString& aid, const QString& vid, const QVariant& columnID,
                                       const QVariant& actionURL)
{
    send(4002, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        setMemo(item, QStringLiteral("column_id"), columnID);
        setMemo(item, QStringLiteral("action_url"), actionURL);
    });
}

void loggingClickRecommendChannelWithChannelName(const QString& channelName, bool isActive, bool useGesture)
{
    send(4003, [&](Item& item) {
        item.actionValue = boolText(useGesture);
        item.isUserAction = isActive;
        // The channel name becomes the whole memo text, not an entry under a key, so setMemo is
        // not used in this record.
        item.memo = channelName;
    });
}

void loggingDirectToChannelEventWithColumnID(const QVariant& columnID)
{
    send(4005, [&](Item& item) { setMemo(item, QStringLiteral("column_id"), columnID); });
}

// Common form of the poster events. Showing (30001) and tapping (30002) differ only in the action
// ID, so a tap can be compared with a showing of the same poster by ids, address and index.
static void focusPoster(unsigned actionID, const QString& aid, const QString& vid, const QVariant& actionURL, int index)
{
    send(actionID, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        setMemo(item, QStringLiteral("action_url"), actionURL);
        setMemo(item, QStringLiteral("index"), index);
    });
}

void loggingFocusPosterShowWithAid(const QString& aid, const QString& vid, const QVariant& actionURL, int index)
{
    focusPoster(30001, aid, vid, actionURL, index);
}

void loggingFocusPosterTapWithAid(const QString& aid, const QString& vid, const QVariant& actionURL, int index)
{
    focusPoster(30002, aid, vid, actionURL, index);
}

} // namespace LogCenterHomePageExtend

namespace LogCenterSearchExtend {

namespace {
const QString kKeywords = QStringLiteral("keywords");
// For search events whose only detail is the word searched for, stored under the same key that the
// result events use.
void sendWithKeywords(unsigned actionID, const QVariant& hotWord)
{
    send(actionID, [&](Item& item) { setMemo(item, kKeywords, hotWord); });
}
} // namespace

void loggingEnterSearchViewEvent()
{
    send(20006);
}

void loggingSearchClickSearchReasultWithAid(const QString& aid, const QString& vid, const QVariant& albumIndex,
                                            const QVariant& albumVideoIndex, const QVariant& albumPosterIndex,
                                            const QVariant& videoIndex, const QVariant& filterType,
                                            const QVariant& hotword)
{
    // The positions are separate entries, and null ones are left out. For example, a call with
    // only videoIndex 3 and a hotword set gives a memo with just video_num and keywords, next to
    // the two id fields.
    send(10001, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        setMemo(item, QStringLiteral("album_num"), albumIndex);
        setMemo(item, QStringLiteral("album_video_num"), albumVideoIndex);
        setMemo(item, QStringLiteral("album_poster_num"), albumPosterIndex);
        setMemo(item, QStringLiteral("video_num"), videoIndex);
        setMemo(item, QStringLiteral("tab_name"), filterType);
        setMemo(item, kKeywords, hotword);
    });
}

void loggingSearchNoResultWithHotWord(const QVariant& hotWord)
{
    sendWithKeywords(10003, hotWord);
}

void loggingSearchClickHotWord(const QVariant& hotWord)
{
    sendWithKeywords(10004, hotWord);
}

void loggingSearchClickSearchFilterWithHotWord(const QString& hotWord, const QString& filter)
{
    send(10005, [&](Item& item) {
        // Unlike the other search events, the word is the whole memo text here, without the
        // keywords key, and the filter takes the action value.
        item.memo = hotWord;
        item.actionValue = filter;
    });
}

void loggingSearchClickSearchHistoryWithHotword(const QVariant& hotWord)
{
    sendWithKeywords(10007, hotWord);
}

void loggingSearchClickClearSearchHistoryBt()
{
    send(10008);
}

void loggingSearchGotResultWithHotWord(const QVariant& hotWord, const QVariant& albumCount, const QVariant& videoCount)
{
    // The counterpart of 10003: a search with results also records how many albums and videos were
    // found.
    send(10009, [&](Item& item) {
        setMemo(item, kKeywords, hotWord);
        setMemo(item, QStringLiteral("album_quantity"), albumCount);
        setMemo(item, QStringLiteral("video_quantity"), videoCount);
    });
}

void loggingSearchEventWithLogItem(const std::shared_ptr<LogItem>& item)
{
    // No field is filled in here, so the caller must complete the item before handing it over.
    LogCenter::sharedCenter().sendLogItem(item);
}

} // namespace LogCenterSearchExtend

namespace LogCenterSearch {

void loggingSearchActionWithLogItem(const std::shared_ptr<LogItem>& item)
{
    // Same hand-over as loggingSearchEventWithLogItem, offered under a second namespace.
    LogCenter::sharedCenter().sendLogItem(item);
}

} // namespace LogCenterSearch

namespace LogCenterTopics {

// Common form of the topic and theme events that concern no single video. The channel goes into
// the action value, not under channel_id as in the channel events, and memo is plain text without
// a key.
static void topic(unsigned actionID, const QString& channelID, const QString& type, const QString& memo)
{
    send(
        actionID,
        [&](Item& item) {
            item.actionValue = channelID;
            item.type = type;
            item.memo = memo;
        },
        Check::Skip);
}

void loggingTapTopicItemWithCurrentChannelID(const QString& currentChannelID, const QString& topicType,
                                             const QString& topicID, const QString& aid, const QString& vid)
{
    // Same layout as topic(), plus the ids of the tapped video, which is why it calls send itself.
    send(
        26000,
        [&](Item& item) {
            item.actionValue = currentChannelID;
            item.type = topicType;
            item.memo = topicID;
            item.aid = aid;
            item.vid = vid;
        },
        Check::Skip);
}

void loggingTapThemeHistory()
{
    // The braces pass an empty fill; they are needed to reach the check argument behind it.
    send(26001, {}, Check::Skip);
}

void loggingTapTopicMoreWithCurrentChannelID(const QString& currentChannelID, const QString& topicType,
                                             const QString& topicID, const QString&)
{
    topic(26002, currentChannelID, topicType, topicID);
}

void loggingTapThemeItemWithCurrentChannelID(const QString& currentChannelID, const QString& themeID)
{
    // A theme has no type, so that field gets a null text, and the theme id takes the memo place
    // that a topic id has in 26002.
    topic(26004, currentChannelID, QString(), themeID);
}

void loggingTapThemeMoreWithCurrentChannelID(const QString& currentChannelID)
{
    topic(26005, currentChannelID, QString(), QStringLiteral(""));
}

} // namespace LogCenterTopics

namespace LogCenterLiveExtend {

// Wraps an event's own fill so that live TV records share one video type. The fill is called
// without a test, so callers must supply one.
static void live(unsigned actionID, const UserActionLogging::Fill& fill)
{
    send(actionID, [&](Item& item) {
        fill(item);
        // Set after the fill has run, so a fill cannot override it.
        item.dmVideoType = 1;
    });
}

void loggingClickTVStationEventWithTVID(const QString& tvID, bool isActive)
{
    live(6002, [&](Item& item) {
        // The station id travels in vid, the field that holds the video id in the other browsing
        // events.
        item.vid = tvID;
        item.isUserAction = isActive;
    });
}

void loggingSwitchTVDateWithTVID(const QString& tvID, const QVariant& date, bool isActive)
{
    live(6003, [&](Item& item) {
        item.vid = tvID;
        item.isUserAction = isActive;
        setMemo(item, QStringLiteral("program_date"), date);
    });
}

void loggingLiveLoadMoreTVStationsWithNextPageNumber(int nextPageNumber)
{
    // Concerns the station list as a whole, so no station is named.
    live(6004, [&](Item& item) { setMemo(item, QStringLiteral("page"), nextPageNumber); });
}

void loggingLiveClickPlayBtWithStationName(const QString& stationName)
{
    // Play and pause identify the station by name in the memo text and leave vid alone, whereas
    // 6002 and 6003 identify it by id.
    live(6005, [&](Item& item) { item.memo = stationName; });
}

void loggingLiveClickPauseBtWithStationName(const QString& stationName)
{
    live(6006, [&](Item& item) { item.memo = stationName; });
}

} // namespace LogCenterLiveExtend
