#pragma once
// Performs the action text of a promotion item: a detail page, an in-app
// or outside web page, the store, the personal centre's application page,
// playing a video or a live stream, or a theme page through the client's
// own action address 1.18 (which comes back through the open-URL entry to
// the action manager). The pages are reached through PromotionPages,
// outside addresses through the application's open-URL entry.
//
// Action ids ("action" of the text): 1 detail page, 2 in-app web page,
// 3 outside web page, 4 store, 5 application page, 6 play, 8 and 9 live
// stream; any other id, or none, does nothing. "urlFlag=1" opens the theme
// page and ignores the id. Nothing is reported: an action that cannot run
// ends without effect. Main thread only.
#include "Class/Utility/ActivityZoneAction.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>

class ActivityZoneUtility : public ActivityZoneAction, public m9::PlainSingleton<ActivityZoneUtility> {
    friend class m9::PlainSingleton<ActivityZoneUtility>;

public:
    using Operation = void (ActivityZoneUtility::*)(const QString& info);

    void doActionWithActivityZoneInfo(const QString& actionUrl, const QString& title) override;
    // Closes the shared player, then the home page opens its activity web
    // page with the address and the title of the last action performed.
    void enterInternalWeb(const QString& address);

    // The operation of an action id, or null.
    static Operation getActivityActionSelector(int actionId);
    // The item's album: "sid" as album id, "vid" as single video, cid 9001
    // when "cateCode" is 9001, else 0.
    static VideoAlbumPtr getVideoAlbumWithInfo(const QString& info);
    // The client's own 1.18 address of a theme page.
    static QString themePageActionURL(const QString& address, const QString& title);
    void enterThemePage(const QString& info, const QString& title);

    void enterMidPage(const QString& info);
    void enterInterWeb(const QString& info);
    void enterOutWeb(const QString& info);
    void enterAppStore(const QString& info);
    void enterHotApp(const QString& info);
    void playDirectly(const QString& info);
    void liveTVEnterMidPage(const QString& info);
    void liveTVPlayDirectly(const QString& info);
    void playLiveTV(const QString& info);

    // The title of the last action performed (kept for a later in-app web page).
    QString webTitle() const { return m_webTitle; }

private:
    ActivityZoneUtility() = default;
    ~ActivityZoneUtility() override = default;
    void openOutside(const QString& info);

    QString m_webTitle;
};
