/*
 * Stacks the facts view over the expandable description inside one root view and keeps the root's
 * height at the bottom of the description. A reload hands the album to both parts, and a stretch
 * of the description reports its new size through the delegate call; both paths end in
 * adjustViewFrames(), which places the parts and posts the size notification. The two parts are
 * held by QPointer, and the setup methods build one only while its pointer is null.
 */
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewController.h"

#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewCommon.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "platform/foundation/NotificationCenter.h"

using namespace platform::ui;

namespace {
constexpr double kBasicInfoDescriptionLeft = 15;
constexpr double kBasicInfoDescriptionWidth = 265;
constexpr double kBasicInfoDescriptionHeight = 87;
} // namespace

VideoBasicInfoViewController::VideoBasicInfoViewController() = default;

VideoBasicInfoViewController::~VideoBasicInfoViewController()
{
    // The view can still exist while this body runs, so its way back to the controller is cut
    // before the controller goes.
    if (m_videoDesView)
        m_videoDesView->setDelegate(nullptr);
}

void VideoBasicInfoViewController::loadView()
{
    auto* root = new View(Rect(0, 0, 300, 200));
    root->setBackgroundColor(Qt::transparent);
    setView(root);
}

void VideoBasicInfoViewController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    view()->setAutoresizingMask(AutoresizingNone);
    // The facts view comes first because the description's top is computed from its height;
    // without a facts view infoViewHeight() gives 90 and the description would start at 100.
    loadVideoBasicInfoView();
    setupVideoDescriptionView();
}

void VideoBasicInfoViewController::viewDidUnload()
{
    MidPageCommonViewController::viewDidUnload();
    m_videoInfoView = nullptr;
    m_videoDesView = nullptr;
}

void VideoBasicInfoViewController::loadVideoBasicInfoView()
{
    if (m_videoInfoView)
        return;
    // Without an album the category of cid 0 is used; reloadData() compares class names later and
    // replaces the view if the album's category differs.
    const VideoAlbumPtr album = videoAlbum();
    m_videoInfoView =
        new VideoBasicInfoViewCommon(VideoBasicInfoViewCommon::categoryForCid(album ? album->cid() : 0),
                                     Rect(0, 0, VideoBasicInfoViewCommon::kWidth, 60));
    view()->addSubview(m_videoInfoView);
}

void VideoBasicInfoViewController::setupVideoDescriptionView()
{
    if (m_videoDesView)
        return;
    m_videoDesView = new StretchTextView(Rect(kBasicInfoDescriptionLeft, infoViewHeight() + 10,
                                              kBasicInfoDescriptionWidth, kBasicInfoDescriptionHeight));
    m_videoDesView->setDelegate(this);
    view()->addSubview(m_videoDesView);
}

int VideoBasicInfoViewController::infoViewHeight() const
{
    return m_videoInfoView ? m_videoInfoView->getInfoViewHeight() : 90;
}

void VideoBasicInfoViewController::reloadData()
{
    // The result is dropped: the call is there to have the view loaded, since both parts are used
    // below without a null check.
    view();
    const VideoAlbumPtr album = videoAlbum();
    // The category is fixed when the label view is made; an album of
    // another category (the page refreshed to a new album) gets a new one.
    if (m_videoInfoView && album
        && m_videoInfoView->category().className
               != VideoBasicInfoViewCommon::categoryForCid(album->cid()).className) {
        m_videoInfoView->removeAndDelete();
        loadVideoBasicInfoView();
    }
    m_videoInfoView->reloadDataWithVideoAlbum(album);
    // A missing album or missing album information gives an empty text, so the description of an
    // earlier album does not stay behind.
    m_videoDesView->setText(album && album->albumInfo ? album->albumInfo->albumDescription : QString());
    adjustViewFrames();
    // Taken after the layout, so the original frame has the top that belongs to the new facts
    // height.
    m_videoDesView->setOriginalFrame(m_videoDesView->frame());
}

void VideoBasicInfoViewController::adjustViewFrames()
{
    // The description keeps its current height and just moves. With facts 96 high and a
    // description of 87, it starts at 106 and the root becomes 193 high; the root's origin and
    // width stay.
    const int infoHeight = infoViewHeight();
    m_videoInfoView->setFrame(Rect(0, 0, VideoBasicInfoViewCommon::kWidth, infoHeight));
    const Rect d = m_videoDesView->frame();
    m_videoDesView->setFrame(Rect(kBasicInfoDescriptionLeft, infoHeight + 10, kBasicInfoDescriptionWidth, d.height()));
    const Rect own = view()->frame();
    view()->setFrame(Rect(own.x(), own.y(), own.width(), m_videoDesView->frame().y() + m_videoDesView->frame().height()));
    // Posted after the root has its new frame, so an observer that reads the frame finds the final
    // height.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kBasicInfoViewSizeWillChangeNiti), nullptr,
        QVariantMap{{QString::fromLatin1(kBasicInfoViewSizeWillChangeNitiUserInfoKeyAnimation), true}});
}

void VideoBasicInfoViewController::stretchTextViewSizeWillChange(StretchTextView*, Size size, bool animated)
{
    // The new height must be in the description's frame before adjustViewFrames() runs, because
    // that method reads it back from there. Of the reported size just the height is used.
    const auto apply = [this, size] {
        m_videoDesView->setFrame(
            Rect(kBasicInfoDescriptionLeft, infoViewHeight() + 10, kBasicInfoDescriptionWidth, size.height));
        adjustViewFrames();
    };
    if (animated)
        View::animate(0.2, apply);
    else
        apply();
}
