/*
 * Keeps the album and a guarded link to the page for the child controllers, and chooses an episode
 * list by testing the album's cid, then its sub-type, then its number of videos.
 */
#include "Class/MidPage/MidPageCommonViewController.h"

#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

MidPageCommonViewController::MidPageCommonViewController() = default;

MidPageCommonViewController::~MidPageCommonViewController()
{
    m_videoAlbum.reset();
    m_baseSkeletonVC = nullptr;
}

MidPageSkeletonPage* MidPageCommonViewController::baseSkeletonVC() const
{
    // The link is stored as a plain QObject pointer and cast on reading; a page already destroyed
    // reads as null.
    return qobject_cast<MidPageSkeletonPage*>(m_baseSkeletonVC.data());
}

void MidPageCommonViewController::setBaseSkeletonVC(MidPageSkeletonPage* skeleton)
{
    m_baseSkeletonVC = skeleton;
}

int MidPageCommonViewController::videoListTypeOfAlbum(const VideoAlbumPtr& album)
{
    if (!album)
        return MidPageVideoListTypeNone;
    const int cid = album->cid();
    if (cid == 7)
        return MidPageVideoListTypeYearMonth;
    // Missing album information counts as sub-type 0, so a cid 2 album gets number buttons even
    // before it loads. With sub-type 3 and several videos it falls through to posters.
    const int subType = album->albumInfo ? album->albumInfo->videoSubType : 0;
    if ((subType == 0 || subType == 1) && (cid == 2 || cid == 16))
        return MidPageVideoListTypeNumberButtons;
    if (album->hasMultipleVideoItems())
        return MidPageVideoListTypePosters;
    return MidPageVideoListTypeNone;
}

void MidPageCommonViewController::showTipView(const QString& text, bool successed, ViewController* page)
{
    GrowlView::showGrowlViewSetting([&](GrowlView* toast) {
        toast->setPage(page);
        toast->setMessage(text);
        toast->setDetails(QString());
        if (successed)
            toast->setCustomView(new ImageView(Image::named(QStringLiteral("downloadTip.png"))));
        toast->setDuration(1.2);
        toast->setAnimated(true);
    });
}

void BasicInfoCommentPanelViewController::loadView()
{
    // The details page reads this width to place the left edge of its list window.
    auto* panel = new View(Rect(0, 0, 290, 625));
    panel->setBackgroundColor(Qt::transparent);
    setView(panel);
}
