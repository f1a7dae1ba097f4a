/*
 * Fills a row of reusable poster tiles and maps a tap on one of them to a position in the page's
 * videos. The row makes its tiles on the first fill and afterwards only reloads or hides them,
 * asking its delegate for the marks of each video shown. A tap passes from tile to row to that
 * delegate. The list type has to be set before the first fill and the row index before a tap is
 * reported, since both enter the calculation.
 */
#include "Class/MidPage/VideoListViews/MidPageVideoListCell.h"

#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

using namespace platform::ui;

// ---------------------------------------------------------------- one tile

MidPageVideoViewInCell::MidPageVideoViewInCell(int listType, const VideoItemPtr& item)
    : MidPagePosterTileView(listType, item)
{
}

MidPageVideoViewInCell::~MidPageVideoViewInCell() = default;

void MidPageVideoViewInCell::loadDetailItem(const VideoItemPtr& item)
{
    // For other list types the tile keeps its previous content.
    if (listType() != 1 && listType() != 2)
        return;
    takeItem(item);
    loadAsListView();
}

void MidPageVideoViewInCell::loadAsListView()
{
    // The tile is loaded again for each new video, so the decoration views are made once and kept.
    if (!m_shadowView) {
        m_shadowView = new ImageView(Rect(-2, 0, 164, 123));
        m_shadowView->setImage(Image::named(QStringLiteral("DetailsPage-PostShadow.png")));
        insertSubview(m_shadowView, 0);
    }
    layoutPoster(Rect(0, 0, 160, 120));
    if (!m_boundsView) {
        m_boundsView = new ImageView(Rect(0, 0, 160, 120));
        m_boundsView->setImage(Image::named(QStringLiteral("DetailPage-PostLine-Vertical.png")));
        m_boundsView->setUserInteractionEnabled(false);
    }
    insertSubviewAbove(m_boundsView, posterImageView());
    const QString title = detailItem() ? detailItem()->videoTitle : QString();
    const QFont font = fonts::systemFont(14);
    // One line gets 18 points and anything taller gets 36, so a title never takes more than two
    // lines' height.
    const double height = textSize(title, font, Size(160, 36), LineBreakMode::WordWrap).height > 18 ? 36 : 18;
    m_nameLabel->setFrame(Rect(0, 121, 160, height));
    m_nameLabel->setFont(font);
    m_nameLabel->setNumberOfLines(0);
    m_nameLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_nameLabel->setTextAlignment(TextAlignment::Left);
    m_nameLabel->setText(title);
    setIsPlayed(m_isPlayed);
    // Reaches 7.5 points past the poster on each side: 160 + 15 = 175 and 120 + 15 = 135.
    layoutHighlight(Rect(-7.5, -7.5, 175, 135));
    if (m_playingImageView)
        bringSubviewToFront(m_playingImageView);
}

void MidPageVideoViewInCell::setIsPlayed(bool played)
{
    m_isPlayed = played;
    m_nameLabel->setTextColor(played ? QColor(159, 164, 166) : QColor(75, 77, 78));
}

void MidPageVideoViewInCell::setIsPlaying(bool playing)
{
    m_isPlaying = playing;
    if (!playing) {
        if (m_playingImageView)
            m_playingImageView->removeAndDelete();
        m_playingImageView = nullptr;
        return;
    }
    if (!m_playingImageView) {
        m_playingImageView = new ImageView(Rect(-1, -1, 162, 122));
        m_playingImageView->setImage(Image::named(QStringLiteral("DetailsPageTV-Post-Playing.png")));
        m_playingImageView->setUserInteractionEnabled(false);
    }
    addSubview(m_playingImageView);
}

void MidPageVideoViewInCell::didClickView()
{
    if (m_delegate)
        m_delegate->didClickVideoView(this);
}

// ---------------------------------------------------------------- one row

MidPageVideoListCell::MidPageVideoListCell(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
}

MidPageVideoListCell::~MidPageVideoListCell() = default;

void MidPageVideoListCell::setListType(int type)
{
    // With a type other than 1 or 2 on a new row the count stays 0, and the row makes no tiles.
    // Existing tiles keep the type they were constructed with.
    m_listType = type;
    if (type == 1 || type == 2)
        m_viewCountPerCell = 4;
}

void MidPageVideoListCell::updateContentWithVideos(const VideoItemList& videos)
{
    m_videos = videos;
    // Runs over the slots, not the videos, so a short last row hides its leftovers: with two
    // videos, tiles 2 and 3 are hidden.
    for (int i = 0; i < m_viewCountPerCell; ++i) {
        const VideoItemPtr video = i < videos.size() ? videos.at(i) : nullptr;
        if (size_t(i) >= m_videoViewArray.size()) {
            auto* tile = new MidPageVideoViewInCell(m_listType, video);
            // Tiles start at x = 13, 190, 367 and 544, leaving 17 points between them.
            tile->setFrame(Rect(13 + 177 * i, 4, MidPageVideoViewInCell::kWidth, MidPageVideoViewInCell::kHeight));
            tile->setDelegate(this);
            addSubview(tile);
            m_videoViewArray.push_back(tile);
        }
        MidPageVideoViewInCell* tile = m_videoViewArray[size_t(i)];
        tile->setCurrentIndex(i);
        tile->setHidden(!video);
        if (!video)
            continue;
        tile->loadDetailItem(video);
        if (m_delegate) {
            tile->setIsPlaying(m_delegate->isVideoItemPlaying(video));
            tile->setIsPlayed(m_delegate->isVideoItemPlayed(video));
        }
    }
}

void MidPageVideoListCell::didClickVideoView(MidPageVideoViewInCell* view)
{
    // Tile 3 of row 2 gives 3 + 2 * 4 = 11.
    if (m_delegate)
        m_delegate->didClickVideoItemWithCurrentPageIndex(view->currentIndex() + m_currentRowIndex * m_viewCountPerCell);
}
