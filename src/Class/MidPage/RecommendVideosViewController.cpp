/*
 * Fills a paged strip of poster tiles with an album's recommended videos, one request at a time.
 * reloadData blanks the tiles, registers as an observer of the album and sends the request. The
 * reply arrives in videoAlbumLoadRecommendVideoItems, which fills or hides tiles, sizes the strip
 * and the dots, and ends the observation. Tiles are created when the view loads and found again by
 * tag, so the strip must exist before they can be used. A tap leaves as a notification carrying
 * the chosen album.
 */
#include "Class/MidPage/RecommendVideosViewController.h"

#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

constexpr double kRecommendBlockWidth = 734;
constexpr double kRecommendBlockHeight = 210;
constexpr double kRecommendStripHeight = 180;
const Rect kRecommendPosterFrame(0, 0, 160, 120);
constexpr double kRecommendPosterGap = 17;
constexpr double kRecommendPosterLeft = 13;
constexpr double kRecommendPosterTop = 10;
constexpr int kRecommendDotGap = 6;

} // namespace

RecommendVideosViewController::RecommendVideosViewController() = default;

RecommendVideosViewController::~RecommendVideosViewController()
{
    // The album knows this object as an observer and the strip knows it as a delegate. Both links
    // are cut here so that neither calls a destroyed controller.
    stopObservingAlbum();
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
}

void RecommendVideosViewController::loadView()
{
    auto* root = new View(Rect(0, 0, kRecommendBlockWidth, kRecommendBlockHeight));
    root->setBackgroundColor(Qt::transparent);
    auto* background = new ImageView(root->bounds());
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(background);
    m_backgroundImageView = background;
    auto* strip = new ScrollView(Rect(0, 0, kRecommendBlockWidth, kRecommendStripHeight));
    strip->setAutoresizingMask(AutoresizingFlexibleWidth);
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setBackgroundColor(Qt::transparent);
    root->addSubview(strip);
    m_scrollView = strip;
    setView(root);
}

void RecommendVideosViewController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    m_scrollView->setDelegate(this, this);
    for (int i = 0; i < kMaxShown; ++i) {
        VideoPosterView* tile =
            VideoPosterViewFactory::getVideoPosterViewWithFrame(kRecommendPosterFrame, 2, false);
        tile->setDelegate(this);
        tile->setEnterSource(QString::fromLatin1(kEnterSource));
        // No array of tiles is kept: poster(i) finds a tile by this tag, 100 for the first and 115
        // for the last.
        tile->setTag(kFirstPosterTag + i);
        m_scrollView->addSubview(tile);
    }
    // The width is read back from a finished tile, so the spacing follows the size the factory
    // really gave.
    const double w = poster(0)->frame().width();
    const double stripWidth = m_scrollView->bounds().width();
    for (int i = 0; i < kMaxShown; ++i) {
        VideoPosterView* tile = poster(i);
        const Rect f = tile->frame();
        // The quotient picks the page and the remainder the column. With a strip 734 wide and
        // tiles 160 wide, tile 5 lies on page 1, column 1: 734 + 177 + 13 = 924.
        tile->setFrame(Rect(stripWidth * (i / kPerPage) + (w + kRecommendPosterGap) * (i % kPerPage)
                                + kRecommendPosterLeft,
                            kRecommendPosterTop, w, f.height()));
    }
    m_scrollView->setContentSize(Size(kMaxShown * w + 284, m_scrollView->bounds().height()));

    // The background, stretched around its vertical middle.
    const Image picture = Image::named(QStringLiteral("DetailsPageTV-EpisodesBg.png"));
    const double h = picture.size().height;
    // The first and third insets add up to h - 1, which leaves a single row to stretch: for h = 40
    // they are 20 and 19.
    m_backgroundImageView->setImage(picture.resizable(EdgeInsets(h / 2, 5, h / 2 - 1, 5)));

    if (!m_pageContrl) {
        auto* dots = new CustomPageControl(Rect(0, 0, view()->bounds().width(), 10));
        dots->setUserInteractionEnabled(false);
        dots->setDotGap(kRecommendDotGap);
        dots->setDotImgName(QStringLiteral("Point-Normal.png"), 0);
        dots->setDotImgName(QStringLiteral("Point-Selected.png"), 1);
        dots->setBackgroundColor(Qt::transparent);
        dots->setNumberOfPages(kMaxShown / kPerPage);
        dots->setSelectedIndex(0);
        view()->addSubview(dots);
        m_pageContrl = dots;
        centrePageControl();
    }
}

void RecommendVideosViewController::viewDidUnload()
{
    MidPageCommonViewController::viewDidUnload();
    m_scrollView = nullptr;
    m_pageContrl = nullptr;
}

// Gives null for an index out of range and while no strip is loaded, so callers test the result.
VideoPosterView* RecommendVideosViewController::poster(int index) const
{
    if (!m_scrollView || index < 0 || index >= kMaxShown)
        return nullptr;
    return dynamic_cast<VideoPosterView*>(m_scrollView->viewWithTag(kFirstPosterTag + index));
}

// Keeps 10 points free under the dots. In a view 210 high, dots 10 high get their centre at 195
// and span 190 to 200, below the 180 high strip.
void RecommendVideosViewController::centrePageControl()
{
    if (!m_pageContrl)
        return;
    const Rect bounds = view()->bounds();
    m_pageContrl->setCenter(
        Point(bounds.width() / 2, bounds.height() - (m_pageContrl->frame().height() / 2 + 10)));
}

void RecommendVideosViewController::clearPosters()
{
    for (int i = 0; i < kMaxShown; ++i)
        if (VideoPosterView* tile = poster(i))
            tile->updateVideoPosterView(nullptr);
    m_recommendVideos.clear();
}

// May be called with nothing observed. Clearing the pointer also makes a late reply fail the
// identity test in videoAlbumLoadRecommendVideoItems.
void RecommendVideosViewController::stopObservingAlbum()
{
    if (m_observedAlbum)
        m_observedAlbum->removeObserver(this);
    m_observedAlbum = nullptr;
}

void RecommendVideosViewController::reloadData()
{
    // Called only for its effect of loading the view, because clearPosters finds no tiles without
    // the strip.
    view();
    clearPosters();
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // The previous album is dropped first, so at most one is observed. The new one is recorded
    // before the request goes out, so that even an immediate reply is recognised.
    stopObservingAlbum();
    album->addObserver(this);
    m_observedAlbum = album.get();
    // Asks for 17, one more than the strip holds, because the playing video may be among them and
    // is taken out of the reply.
    album->loadRecommendVideosForVid(album->currVid(), kAskedCount);
}

void RecommendVideosViewController::videoAlbumLoadRecommendVideoItems(VideoAlbum& album, const VideoAlbumList& videos,
                                                                      int vid, bool success)
{
    if (&album != m_observedAlbum)
        return;
    // A reply for another vid is out of date: the album has moved to a different video since the
    // request. It is treated like a failure or an empty list, and the tiles stay blank.
    if (!success || vid != album.currVid() || videos.isEmpty()) {
        clearPosters();
        stopObservingAlbum();
        return;
    }
    m_recommendVideos = videos;
    // The playing video is not recommended to itself.
    const int playing = album.currVid() ? album.currVid() : album.singleVid;
    if (playing)
        for (qsizetype i = 0; i < m_recommendVideos.size(); ++i) {
            const VideoAlbumPtr& candidate = m_recommendVideos.at(i);
            const VideoBaseInfoPtr info = candidate ? candidate->anyVideoInfo() : nullptr;
            if (info && info->vid == playing) {
                m_recommendVideos.removeAt(i);
                // Only the first match is removed. Leaving the loop at once also matters because
                // candidate refers into the list that has just changed.
                break;
            }
        }
    const int shown = int(std::min<qsizetype>(m_recommendVideos.size(), kMaxShown));
    for (int i = 0; i < kMaxShown; ++i) {
        VideoPosterView* tile = poster(i);
        if (!tile)
            continue;
        if (i < shown) {
            tile->updateVideoPosterView(m_recommendVideos.at(i));
            tile->setHidden(false);
        } else {
            tile->setHidden(true);
        }
    }
    // Rounds up to whole pages: 6 videos give 1 + 1 = 2 pages, 16 give 4, and none left after the
    // removal gives 0.
    const int pages = shown / kPerPage + (shown % kPerPage ? 1 : 0);
    if (m_scrollView)
        m_scrollView->setContentSize(
            Size(m_scrollView->bounds().width() * pages, m_scrollView->bounds().height()));
    if (m_pageContrl) {
        m_pageContrl->setNumberOfPages(pages);
        centrePageControl();
        m_pageContrl->setSelectedIndex(0);
    }
    // One reply completes the request; the next reloadData registers again.
    stopObservingAlbum();
}

void RecommendVideosViewController::videoViewTouched(View* tile, const QString&)
{
    auto* chosen = dynamic_cast<VideoPosterView*>(tile);
    // A blanked tile has no album, so a tap on it ends here.
    const VideoAlbumPtr album = chosen ? chosen->videoAlbum() : nullptr;
    if (!album)
        return;
    platform::NotificationCenter::defaultCenter().post(
        kMidPageRecommendVideoSelectedNoti, nullptr,
        QVariantMap{{kMidPageRecommendVideoSelectedNotiUsrInfoKeyVideoItem, QVariant::fromValue(album)},
                    {kUserInfoKeyPlayerSourceID, QString::fromLatin1(kEnterSource)}});
    const qsizetype at = m_recommendVideos.indexOf(album);
    // The log counts positions from 1, so the third poster is 3. An album no longer in the list is
    // logged as 1.
    const int index = at < 0 ? 1 : int(at) + 1;
    const QString aid = QString::number(album->aid);
    const QString vid = QString::number(album->singleVid);
    LogCenterVideoDetailExtend::loggingMiddlePageEnterMidPageWithAid(aid, vid);
    LogCenterVideoDetailExtend::loggingMiddlePageClickRecommendVideoWithAid(aid, vid, index);
}

void RecommendVideosViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    if (scrollView != m_scrollView.data() || !m_pageContrl)
        return;
    // The offset divided by the page width gives the page: 1468 / 734 = 2. A strip without width
    // is skipped to avoid dividing by zero.
    const double width = scrollView->bounds().width();
    if (width > 0)
        m_pageContrl->setSelectedIndex(int(scrollView->contentOffset().x / width));
}
