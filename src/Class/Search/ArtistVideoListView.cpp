/*
 * Shows a list of videos as a strip that pages sideways, with dots below when there are at least
 * two pages. Each update stores the list, derives the tiles per page from the list type, and then
 * builds a new scroll view holding one page view per group of tiles. That order matters, because
 * the page count behind the dots and the pages comes from the list and the type together. Tiles
 * load their own posters, and a finished touch posts the album to the rest of the program and logs
 * the click. Scrolling feeds back only into the selected dot.
 */
#include "Class/Search/ArtistVideoListView.h"

#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/Search/SearchResultLogging.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {

constexpr const char* kArtistImageFolder = "searchVideoimages";

// The frames use different origins: tipStrip is relative to the poster, tipLabel to the strip, and
// the others to the tile.
struct ArtistTileGeometry {
    Rect poster;
    const char* placeholder;
    const char* bounds;
    Rect shadow;
    const char* shadowImage;
    Rect tipStrip;
    Rect tipLabel;
    Rect name;
};

ArtistTileGeometry artistTileGeometry(int listType)
{
    // The numbers depend on each other. The tip strip ends at the poster's lower edge (113 + 16 =
    // 129, or 150 + 16 = 166 for portrait), and the name starts right below the poster (25 + 129 =
    // 154, or 5 + 166 = 171). Change them together.
    if (listType == 1)
        return {Rect(15, 25, 172, 129), "default-PostHorizontal.png", "posterBounds_Horizontal.png",
                Rect(12, 24, 177, 135), "default-PostShadowHorizontal.png", Rect(0, 113, 172, 16),
                Rect(5, 0, 162, 16), Rect(15, 154, 172, 40)};
    return {Rect(15, 5, 122, 166), "Default-PostVertical.png", "posterBounds_Vertical.png",
            Rect(12, 2, 128.5, 174), "Default-PostShadowVertical.png", Rect(0, 150, 122, 16), Rect(5, 0, 112, 16),
            Rect(15, 171, 122, 40)};
}

// The click record's filter type by the album's category.
QVariant artistFilterType(int cid)
{
    switch (cid) {
    case 1: return QStringLiteral("movie");
    case 2: return QStringLiteral("tv");
    case 24: return QStringLiteral("music");
    case 25: return QStringLiteral("news");
    // Other categories give an invalid variant, not an empty string.
    default: return QVariant();
    }
}

} // namespace

// ================================================================ tile

ArtistVideoView::ArtistVideoView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_imageLoader = std::make_unique<QVImageLoader>(QString::fromUtf8(kArtistImageFolder), this, true, false);
    m_vBgImageView = new ImageView(Rect());
    m_videoImageView = new ImageView(Rect());
    m_boundsImageView = new ImageView(Rect());
    m_tipBgView = new View(Rect());
    // The alpha works out as 178, since 178.5 is cut to an integer.
    m_tipBgView->setBackgroundColor(QColor(0, 0, 0, int(255 * 0.7)));
    m_tipLabel = new Label(Rect());
    m_tipLabel->setFont(fonts::systemFont(12));
    m_tipLabel->setTextColor(QColor::fromRgbF(0.72f, 0.72f, 0.73f));
    m_tipLabel->setBackgroundColor(Qt::transparent);
    m_tipBgView->addSubview(m_tipLabel);
    m_nameLabel = new Label(Rect());
    m_nameLabel->setFont(fonts::systemFont(14));
    m_nameLabel->setNumberOfLines(2);
    m_nameLabel->setTextColor(QColor::fromRgbF(0.27f, 0.27f, 0.28f));
    m_nameLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_vBgImageView);
    addSubview(m_videoImageView);
    addSubview(m_boundsImageView);
    // The tip strip is a child of the poster, so it moves with it and lies under the border image,
    // which is added to the tile after the poster.
    m_videoImageView->addSubview(m_tipBgView);
    addSubview(m_nameLabel);
    // The views above were made with empty frames and get their real ones here, so this must
    // follow their creation.
    layoutForType(0);
}

ArtistVideoView::~ArtistVideoView()
{
    m_imageLoader->setDelegate(nullptr);
    m_imageLoader->cancelAllRequest();
}

void ArtistVideoView::layoutForType(int listType)
{
    // Any type but 1 counts as portrait. The stored value later decides which of the album's two
    // image URLs is loaded and accepted.
    m_viewType = listType == 1 ? 1 : 0;
    const ArtistTileGeometry g = artistTileGeometry(m_viewType);
    m_videoImageView->setFrame(g.poster);
    m_videoImageView->setImage(Image::named(QString::fromUtf8(g.placeholder)));
    m_boundsImageView->setFrame(g.poster);
    m_boundsImageView->setImage(Image::named(QString::fromUtf8(g.bounds)));
    m_vBgImageView->setFrame(g.shadow);
    m_vBgImageView->setImage(Image::named(QString::fromUtf8(g.shadowImage)));
    m_tipBgView->setFrame(g.tipStrip);
    m_tipLabel->setFrame(g.tipLabel);
    m_nameLabel->setFrame(g.name);
}

// A null album leaves the tile as it was. An album without info gets empty texts, a hidden tip
// strip and the placeholder poster.
void ArtistVideoView::loadDataWithVideoAlbum(const VideoAlbumPtr& album, int listType)
{
    if (!album)
        return;
    m_videoAlbum = album;
    const auto info = album->albumInfo;
    m_nameLabel->setText(info ? info->videoTitle : QString());
    m_tipLabel->setText(info ? info->tip() : QString());
    m_tipBgView->setHidden(m_tipLabel->text().isEmpty());
    // Must come before the load: it sets m_viewType, which picks the URL below, and it puts the
    // placeholder back, which would otherwise cover a newly loaded picture.
    layoutForType(listType);
    if (!info)
        return;
    const QString url = m_viewType == 1 ? info->bigHorImageUrl : info->bigVerImageUrl;
    if (!url.isEmpty())
        m_imageLoader->loadImageWithURL(url, this);
}

void ArtistVideoView::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    const auto info = m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
    // A tile refilled for another album drops the late picture of the old one.
    if (!info || url != (m_viewType == 1 ? info->bigHorImageUrl : info->bigVerImageUrl))
        return;
    m_videoImageView->setImage(Image(image));
}

// The glow is created on first use, fully transparent so that it can fade in, and is kept for
// later touches. It lies below the shadow and reaches past the poster: a portrait poster of 122 by
// 166 gets one of 136 by 180.
void ArtistVideoView::showHighLightView(bool show)
{
    if (!m_highLightView) {
        const Rect p = m_videoImageView->frame();
        const bool landscape = m_viewType == 1;
        const Rect frame = landscape ? Rect(p.x() - 8, p.y() - 9, p.width() + 16, p.height() + 18)
                                     : Rect(p.x() - 7, p.y() - 7, p.width() + 14, p.height() + 14);
        auto* highlight = new ImageView(frame);
        highlight->setImage(Image::named(landscape ? QStringLiteral("video_highlight_horizontal.png")
                                                   : QStringLiteral("video_highlight_vertical.png")));
        highlight->setAlpha(0);
        insertSubviewBelow(highlight, m_vBgImageView);
        m_highLightView = highlight;
    }
    // The tile can be deleted while the animation is pending, for example when the strip is
    // rebuilt, so the callback holds a guarded pointer and not this.
    QPointer<ImageView> highlight = m_highLightView;
    View::animate(0.5, [highlight, show] {
        if (highlight)
            highlight->setAlpha(show ? 1 : 0);
    });
}

void ArtistVideoView::touchesBegan(const TouchSet&, const Event*)
{
    showHighLightView(true);
}

// A cancelled touch only fades the glow; it opens nothing and logs nothing.
void ArtistVideoView::touchesCancelled(const TouchSet&, const Event*)
{
    showHighLightView(false);
}

void ArtistVideoView::touchesEnded(const TouchSet&, const Event*)
{
    showHighLightView(false);
    if (!m_videoAlbum)
        return;
    // A copy of the shared pointer keeps the album alive while observers run, since the
    // notification also carries its raw address.
    const VideoAlbumPtr album = m_videoAlbum;
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationTouchVideoViewEnterMidpage),
                                                       album.get(),
                                                       {{QStringLiteral("videoAlbum"), QVariant::fromValue(album)}});
    // A tile's tag is its index on its page.
    const int position = tag() + 1;
    LogCenterSearchExtend::loggingSearchClickSearchReasultWithAid(
        SearchResultLogging::aidText(album), SearchResultLogging::vidText(album), QVariant(), QVariant(), QVariant(),
        QString::number(position), artistFilterType(album->cid()), platform::service<SearchKeywordState>()->keyWord());
}

// ================================================================ page

ArtistPageVideoListCell::ArtistPageVideoListCell(const Rect& frame, int listType) : View(frame), m_listType(listType)
{
    setBackgroundColor(Qt::transparent);
}

Rect ArtistPageVideoListCell::tileFrame(int index, int listType)
{
    // Five landscape tiles stand edge to edge and end at 980. Six portrait tiles stand 167 apart
    // with a gap of 4, and the last ends at 5 * 167 + 163 = 998.
    return listType == 1 ? Rect(index * 196, 0, 196, 210) : Rect(index * 167, 0, 163, 240);
}

// Slot i always belongs to m_videoViewArray[i]: tiles are made in index order, and once the videos
// run out no more are added. With room for six and four videos, slots 0 to 3 are filled, and 4 and
// 5 are hidden if they were made earlier.
void ArtistPageVideoListCell::updateContentWithVideos(const VideoAlbumList& videos)
{
    for (int i = 0; i < viewCountPerCell(); ++i) {
        ArtistVideoView* tile = size_t(i) < m_videoViewArray.size() ? m_videoViewArray[size_t(i)] : nullptr;
        if (i >= videos.size()) {
            if (tile)
                tile->setHidden(true);
            continue;
        }
        if (!tile) {
            tile = new ArtistVideoView(tileFrame(i, m_listType));
            tile->setTag(i);
            addSubview(tile);
            m_videoViewArray.push_back(tile);
        }
        tile->loadDataWithVideoAlbum(videos.at(i), m_listType);
        tile->setHidden(false);
    }
}

// ================================================================ strip

ArtistVideoListView::ArtistVideoListView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_bgArtistImageView = new ImageView(bounds());
    m_bgArtistImageView->setImage(Image::named(QStringLiteral("Search－ArtistVideoList-Bg.png")).stretchable(20, 30));
    // The scroll view is a child of this image view, so touches have to be let through to it.
    m_bgArtistImageView->setUserInteractionEnabled(true);
    addSubview(m_bgArtistImageView);
}

ArtistVideoListView::~ArtistVideoListView()
{
    // The scroll view is still alive at this point, so it must stop reporting to this object
    // first.
    if (m_artistTableView)
        m_artistTableView->setDelegate(nullptr);
}

// A type other than 0 or 1 is stored but leaves the number of tiles per page as it was.
void ArtistVideoListView::setListType(int type)
{
    m_listType = type;
    if (type == 1)
        m_videoNumPerCell = 5;
    else if (type == 0)
        m_videoNumPerCell = 6;
}

int ArtistVideoListView::getTotalRowNumber() const
{
    if (m_videoNumPerCell == 0)
        return 0;
    // Division rounded up: 13 videos at 6 per page give 18 / 6 = 3 pages, and an empty list gives
    // 5 / 6 = 0.
    return (int(m_videoList.size()) + m_videoNumPerCell - 1) / m_videoNumPerCell;
}

// Page 2 of 13 videos at 6 per page starts at 12 and holds min(6, 1) = 1 video. The check on the
// start comes first, so the length passed to mid is at least 1 when there are tiles to a page.
VideoAlbumList ArtistVideoListView::getVideosByRowIndex(int page) const
{
    const int from = page * m_videoNumPerCell;
    if (from < 0 || from >= m_videoList.size())
        return {};
    return m_videoList.mid(from, std::min<int>(m_videoNumPerCell, int(m_videoList.size()) - from));
}

std::vector<ArtistPageVideoListCell*> ArtistVideoListView::pages() const
{
    std::vector<ArtistPageVideoListCell*> found;
    if (m_artistTableView)
        for (View* v : m_artistTableView->subviews())
            if (auto* page = dynamic_cast<ArtistPageVideoListCell*>(v))
                found.push_back(page);
    return found;
}

void ArtistVideoListView::updateWithVideoList(const std::optional<VideoAlbumList>& list, int listType)
{
    // An absent list keeps the current videos and only lays them out again for the given type,
    // while an empty list clears the strip.
    if (list)
        m_videoList = *list;
    setListType(listType);
    setupTableView();
    setupPageControl();
    adjustPageCount();
    reloadPages();
}

// Always starts with a new, empty scroll view, which is why reloadPages can simply add pages. The
// old one loses its delegate before it is deleted, so its removal cannot report a scroll.
void ArtistVideoListView::setupTableView()
{
    if (m_artistTableView) {
        m_artistTableView->setDelegate(nullptr);
        m_artistTableView->removeAndDelete();
    }
    // The strip pages sideways, one page of tiles per screen width.
    auto* strip = new ScrollView(Rect(2, 11, kPageWidth, 240));
    strip->setBackgroundColor(Qt::transparent);
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->setAlwaysBounceVertical(false);
    strip->setDelegate(this, this);
    m_bgArtistImageView->addSubview(strip);
    m_artistTableView = strip;
}

// Makes the dots only for two pages or more, and keeps existing ones. It runs before
// adjustPageCount, which relies on them being there in that case.
void ArtistVideoListView::setupPageControl()
{
    if (getTotalRowNumber() < 2)
        return;
    if (!m_pageContrl) {
        auto* dots = new CustomPageControl(Rect(0, 0, bounds().width(), 10));
        dots->setUserInteractionEnabled(false);
        dots->setDotGap(6);
        dots->setDotImgName(QStringLiteral("DetailsPageTV-Time-Icon-drop-Normal.png"), 0);
        dots->setDotImgName(QStringLiteral("DetailsPageTV-Time-Icon-drop-Selected.png"), 1);
        dots->setBackgroundColor(Qt::transparent);
        m_pageContrl = dots;
    }
    if (m_pageContrl->superview() != m_bgArtistImageView)
        m_bgArtistImageView->addSubview(m_pageContrl);
}

void ArtistVideoListView::adjustPageCount()
{
    const int pages = getTotalRowNumber();
    // The new list may be shorter than the last, so dots left from it are removed here.
    if (pages < 2) {
        if (m_pageContrl)
            m_pageContrl->removeAndDelete();
        m_pageContrl = nullptr;
        return;
    }
    m_pageContrl->setNumberOfPages(pages);
    m_pageContrl->setSelectedIndex(0);
    const Rect bg = m_bgArtistImageView->bounds();
    // The x is cut to a whole number: a width of 987 gives 493, not 493.5.
    m_pageContrl->setCenter(Point(std::trunc(bg.width() / 2), bg.height() - 15));
}

// Builds all pages at once, side by side at multiples of kPageWidth. Going back to offset 0
// matches the first dot, which adjustPageCount has just selected.
void ArtistVideoListView::reloadPages()
{
    const int pages = getTotalRowNumber();
    for (int page = 0; page < pages; ++page) {
        auto* cell = new ArtistPageVideoListCell(Rect(page * kPageWidth, 0, kPageWidth, 240), m_listType);
        cell->updateContentWithVideos(getVideosByRowIndex(page));
        m_artistTableView->addSubview(cell);
    }
    m_artistTableView->setContentSize(Size(pages * kPageWidth, 240));
    m_artistTableView->setContentOffset(Point(0, 0));
}

void ArtistVideoListView::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView != m_artistTableView || !m_pageContrl)
        return;
    const double width = std::trunc(scrollView->frame().width());
    // The dot changes when a page is half scrolled in. With a width of 1000, offset 499 gives
    // floor(-0.001) + 1 = 0, and offset 500 gives 0 + 1 = 1.
    const int page = int(std::floor((scrollView->contentOffset().x - std::trunc(width / 2)) / width)) + 1;
    if (page != m_pageContrl->getSelectedIndex())
        m_pageContrl->setSelectedIndex(page);
}
