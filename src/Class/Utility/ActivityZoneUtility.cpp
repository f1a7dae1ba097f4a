/*
 * Turns the action text of a promotion item into a visible effect. doActionWithActivityZoneInfo is
 * the entry: it keeps the title, then opens a theme page or looks up a member function for the
 * action id and calls it with the whole text. The operations draw their fields from that text
 * through ActivityZoneInfoParser and hand the result to PromotionPages or to the application's
 * openURL. Detail, web and application pages first ask PromotionPages to destroy the video player
 * and continue in its callback. The one state kept here is the title, which the in-app web page
 * reads later.
 */
#include "Class/Utility/ActivityZoneUtility.h"

#include "Class/Utility/PromotionPages.h"
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/Utility/Classes/ActivityZone/ActivityZoneInfoParser.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString activityZoneDecoded(const QString& text)
{
    return URLEncodeExtended::urlDedcodeStringUsingEncoding(text, "UTF-8");
}

} // namespace

ActivityZoneUtility::Operation ActivityZoneUtility::getActivityActionSelector(int actionId)
{
    // mapActionItem: action id -> operation.
    static const QHash<int, Operation> mapActionItem{
        {1, &ActivityZoneUtility::enterMidPage},       {2, &ActivityZoneUtility::enterInterWeb},
        {3, &ActivityZoneUtility::enterOutWeb},        {4, &ActivityZoneUtility::enterAppStore},
        {5, &ActivityZoneUtility::enterHotApp},        {6, &ActivityZoneUtility::playDirectly},
        {8, &ActivityZoneUtility::liveTVEnterMidPage}, {9, &ActivityZoneUtility::liveTVPlayDirectly},
    };
    // An id without an entry, such as 7, gives a null pointer, so callers must test the result
    // before calling through it.
    return mapActionItem.value(actionId, nullptr);
}

void ActivityZoneUtility::doActionWithActivityZoneInfo(const QString& actionUrl, const QString& title)
{
    // Stored before any dispatch, because the operations receive only the action text and
    // enterInternalWeb takes its title from here.
    m_webTitle = title;
    if (ActivityZoneInfoParser::getActivityType(actionUrl) == 1) {
        enterThemePage(actionUrl, title);
        return;
    }
    if (const Operation operation = getActivityActionSelector(ActivityZoneInfoParser::getActivityActionId(actionUrl)))
        (this->*operation)(actionUrl);
}

QString ActivityZoneUtility::themePageActionURL(const QString& address, const QString& title)
{
    const QString one = URLEncodeExtended::encodedUTF8String(u"1"_s);
    // All values go in through one arg call, which replaces the markers in a single pass; with
    // chained calls a percent escape in the address, such as %20, could be taken for a marker.
    return u"qumavideohd://qva://action.cmd?action=1.18&urls=%1&open=%2&ex1=%3&ex3=%4&more=%5"_s.arg(
        address, one, one, URLEncodeExtended::encodedUTF8String(title), one);
}

void ActivityZoneUtility::enterThemePage(const QString& info, const QString& title)
{
    const QString address = ActivityZoneInfoParser::getActivityActionUrl(info);
    if (address.isNull())
        return;
    // Comes back through the client's own URL entry to the action manager.
    platform::ui::Application::shared().openURL(themePageActionURL(address, title));
}

VideoAlbumPtr ActivityZoneUtility::getVideoAlbumWithInfo(const QString& info)
{
    // Only 9001 survives as a category: a cateCode of 9001 gives cid 9001, while 2 or 16 gives 0.
    const int cid = ActivityZoneInfoParser::getActivityCateCode(info) == 9001 ? 9001 : 0;
    return VideoAlbum::videoAlbumWithAid(ActivityZoneInfoParser::getActivitySid(info),
                                         ActivityZoneInfoParser::getActivityVid(info), cid);
}

void ActivityZoneUtility::enterMidPage(const QString& info)
{
    // Built before the player is closed and captured by value, so the callback needs nothing from
    // info when it runs.
    const VideoAlbumPtr album = getVideoAlbumWithInfo(info);
    platform::service<PromotionPages>()->destroyVideoPlayer(
        [album] { platform::service<PromotionPages>()->enterMidPage(album); });
}

void ActivityZoneUtility::enterInterWeb(const QString& info)
{
    enterInternalWeb(activityZoneDecoded(ActivityZoneInfoParser::getActivityActionUrl(info)));
}

void ActivityZoneUtility::enterInternalWeb(const QString& address)
{
    // Copied to a local so that the callback carries this title even if another action replaces
    // m_webTitle before it runs.
    const QString title = m_webTitle;
    platform::service<PromotionPages>()->destroyVideoPlayer(
        [address, title] { platform::service<PromotionPages>()->openActivityWebPage(address, title); });
}

void ActivityZoneUtility::openOutside(const QString& info)
{
    const QString address = ActivityZoneInfoParser::getActivityActionUrl(info);
    if (address.isEmpty())
        return;
    // This platform opens only web and mail addresses outside.
    platform::ui::Application::shared().openURL(activityZoneDecoded(address));
}

void ActivityZoneUtility::enterOutWeb(const QString& info)
{
    openOutside(info);
}

void ActivityZoneUtility::enterAppStore(const QString& info)
{
    openOutside(info);
}

void ActivityZoneUtility::enterHotApp(const QString&)
{
    platform::service<PromotionPages>()->destroyVideoPlayer(
        [] { platform::service<PromotionPages>()->enterPersonalCenterHotAppPage(); });
}

void ActivityZoneUtility::playDirectly(const QString& info)
{
    // Playing needs a single video: a vid of 0 or below ends here, even when the text names an
    // album by its sid.
    if (ActivityZoneInfoParser::getActivityVid(info) < 1)
        return;
    platform::service<PromotionPages>()->presentVideoPlayer(
        getVideoAlbumWithInfo(info), QMPlayerTypeOnline | QMPlayerTypeActivityPage,
        {{QString::fromUtf8(kUserInfoKeyPlayerSourceID), u"0"_s}});
}

void ActivityZoneUtility::liveTVEnterMidPage(const QString& info)
{
    playLiveTV(info);
}

void ActivityZoneUtility::liveTVPlayDirectly(const QString& info)
{
    playLiveTV(info);
}

void ActivityZoneUtility::playLiveTV(const QString& info)
{
    // Decoded before the test below, so the prefix is compared with the readable address. The
    // comparison is case-sensitive and includes the colon, so "https:" and "HTTP:" are both
    // refused.
    const QString address = activityZoneDecoded(ActivityZoneInfoParser::getActivityActionUrl(info));
    // Only plain "http:" streams are played.
    if (address.isEmpty() || !address.startsWith(u"http:"_s))
        return;
    auto live = std::make_shared<LiveVideoItem>();
    live->liveHighUrl = address;
    // For live actions the sid field serves as the tvId, whereas getVideoAlbumWithInfo passes the
    // same field as an album id.
    live->tvId = ActivityZoneInfoParser::getActivitySid(info);
    platform::service<PromotionPages>()->presentVideoPlayer(
        VideoAlbumVideoPlayer::videoAlbumWithLiveVideoItem(live), QMPlayerTypeLive | QMPlayerTypeActivityPage,
        {{QString::fromUtf8(kUserInfoKeyPlayerSourceID), u"1000010001"_s}});
}
