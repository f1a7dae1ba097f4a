#pragma once
// Steps the download journeys share: an episode of a series added from the
// detail page's download sheet in a chosen definition, the download page
// opened from the tab bar, and waiting until the player plays.
#include "driver/Journey.h"

#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Download/DownloadViewController.h"
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/MidPageToolBar.h"
#include "Class/MidPage/VideoListViews/Download/MidPageDownloadViewInCell.h"
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "Class/View/DownLoadDragView.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "QViPadAppDelegate.h"
#include "modules/VideoPlayer/QMMoviePlayerControl.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"

#include <gtest/gtest.h>

namespace journeys {

// The series "Mossy Ford" of the sample service (100 episodes from vid 200101).
inline const QString kDownloadSeriesLink = QStringLiteral("qumavideohd://action.cmd?action=1.1&sid=2001&cid=2");
inline constexpr qint64 kSeriesFirstVid = 200101;

enum WhichDefinition { FirstDefinition, LastDefinition };

// On the detail page: the tool bar's download button, a definition of the
// sheet's bar, the episode's number and the commit button. Answers the
// definition (4, 2 or 1) chosen, 0 when a step failed.
inline int downloadEpisode(Journey& journey, int order, WhichDefinition which)
{
    MidPageToolBar* tools = nullptr;
    journey.waitUntil([&] {
        tools = journey.page<MidPageToolBar>();
        return tools && tools->downloadState() == ToolBarDownload::Available;
    }, 20);
    if (!tools) {
        ADD_FAILURE() << "no detail page tool bar offering downloads";
        return 0;
    }
    journey.pass(2.0);
    journey.readHints();
    if (!journey.tap(tools->btnDownload())) {
        ADD_FAILURE() << "the download button is not on screen";
        return 0;
    }
    MidPageDownloadSelectionViewControlller* sheet = nullptr;
    journey.waitUntil([&] {
        sheet = dynamic_cast<MidPageDownloadSelectionViewControlller*>(tools->downloadSelectionViewCtrl());
        return sheet && sheet->qualitySelectionView()
            && journey.find<MidPageDownloadViewInCell>(
                [order](MidPageDownloadViewInCell* t) { return t->detailItem() && t->detailItem()->playOrder == order; });
    }, 20);
    if (!sheet || !sheet->qualitySelectionView()) {
        journey.picture(QStringLiteral("no-sheet"));
        ADD_FAILURE() << "the download sheet did not come with its definitions";
        return 0;
    }
    const QList<int> qualities = sheet->getAvaliableDownloadQuality();
    const QStringList names = sheet->getAvaliableDownloadQualityNames();
    if (qualities.isEmpty()) {
        ADD_FAILURE() << "the album offers no definition";
        return 0;
    }
    const int index = which == FirstDefinition ? 0 : int(names.size()) - 1;
    auto* segment = journey.find<DownloadQualityView>(
        [&](DownloadQualityView* s) { return s->textLabel() && s->textLabel()->text() == names.at(index); });
    if (!journey.tap(segment)) {
        ADD_FAILURE() << "no definition segment " << names.at(index).toStdString();
        return 0;
    }
    journey.pass(0.5);
    auto* tile = journey.find<MidPageDownloadViewInCell>(
        [order](MidPageDownloadViewInCell* t) { return t->detailItem() && t->detailItem()->playOrder == order; });
    if (!journey.tap(tile) || !journey.waitUntil([&] { return sheet->commitBt()->isEnabled(); }, 2)) {
        journey.picture(QStringLiteral("episode-not-chosen"));
        ADD_FAILURE() << "episode " << order << " could not be chosen";
        return 0;
    }
    journey.picture(QStringLiteral("sheet-episode-%1").arg(order));
    if (!journey.tap(sheet->commitBt())) {
        ADD_FAILURE() << "the commit button is not on screen";
        return 0;
    }
    // The count flies to the tab bar's download entry and the sheet closes.
    journey.pass(1.0);
    journey.waitUntil([&] { return !journey.page<MidPageDownloadSelectionViewControlller>(); }, 5);
    return qualities.at(index);
}

// Leaves a detail page by its back button, then taps the tab bar's download entry.
inline DownloadViewController* openDownloadPage(Journey& journey)
{
    if (auto* detail = journey.page<MidPageSkeletonPage>()) {
        if (detail->headerBar())
            journey.tap(detail->headerBar()->backBtn());
        journey.pass(1.0);
    }
    STTabBarController* bar = journey.app().tabBarController();
    if (!bar || !journey.tap(bar->getDownloadDragView())) {
        ADD_FAILURE() << "the tab bar's download entry is not on screen";
        return nullptr;
    }
    auto* page = journey.waitForPage<DownloadViewController>(10);
    journey.waitUntil([&] { return page && !page->isLoadingData() && !page->isFirstLoadData(); }, 10);
    journey.pass(2.0);
    journey.readHints();
    return page;
}

// The shared player once it has played `seconds` of its video.
inline QMVideoPlayerViewController* waitForPlayback(Journey& journey, double seconds)
{
    QMVideoPlayerViewController* player = nullptr;
    journey.waitUntil([&] {
        player = QMVideoPlayerViewController::isBeingShowed()
            ? QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()
            : nullptr;
        return player && player->videoPlayer() && player->currentPlaybackTime() >= seconds;
    }, 60);
    if (!player || player->currentPlaybackTime() < seconds) {
        journey.picture(QStringLiteral("not-playing"));
        ADD_FAILURE() << "the player did not play " << seconds << " s";
    }
    return player;
}

} // namespace journeys
