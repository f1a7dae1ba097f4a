/*
 * Draws the tiles of the download-selection lists and fills rows with them. A row makes its tiles
 * on demand, reuses them for later content, and asks its delegate whether each video is playing,
 * selected or downloaded; the tile's setters store the answer and redraw the marks. A tap travels
 * the other way: the tile flips its own tick and tells the row, which turns the tile's column and
 * its own row number into an index for the list. List type 0 selects the number look, any other
 * type the poster look.
 */
#include "Class/MidPage/VideoListViews/Download/MidPageDownloadViewInCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// ---------------------------------------------------------------- one tile

MidPageDownloadViewInCell::MidPageDownloadViewInCell(int listType, const VideoItemPtr& item)
    : MidPagePosterTileView(listType, item)
{
}

MidPageDownloadViewInCell::~MidPageDownloadViewInCell() = default;

// The item is taken before the layout because both layouts read it back through detailItem(); a
// null item gives an empty label. The three state flags are left alone, and the row sets them
// afterwards.
void MidPageDownloadViewInCell::loadDetailItem(const VideoItemPtr& item)
{
    if (listType() == 0) {
        takeItem(item);
        loadAsSeriesView();
        return;
    }
    takeItem(item);
    loadAsListView();
}

void MidPageDownloadViewInCell::loadAsSeriesView()
{
    m_nameLabel->setFrame(Rect(0, 0, getViewWidth(0), getViewHeight(0)));
    m_nameLabel->setText(detailItem() ? QString::number(detailItem()->playOrder) : QString());
    m_nameLabel->setTextAlignment(TextAlignment::Center);
    m_nameLabel->setFont(fonts::systemFont(18));
    refreshMarks();
}

void MidPageDownloadViewInCell::loadAsListView()
{
    // Built on the first load and kept for later ones. Index 0 puts the shadow behind everything
    // else; it spans x 8 to 143 and y 6.5 to 110.5 around a poster at 10 to 141 and 8 to 106, so
    // it shows 2 points at the sides, 1.5 above and 4.5 below.
    if (!m_backgroundView) {
        m_backgroundView = new ImageView(Rect(8, 6.5, 135, 104));
        m_backgroundView->setImage(Image::named(QStringLiteral("DetailsPageTV-Default-Cache-PostShadow-Horizontal.png")));
        insertSubview(m_backgroundView, 0);
    }
    layoutPoster(Rect(10, 8, 131, 98));
    if (!m_boundsView) {
        m_boundsView = new ImageView(Rect(10, 8, 131, 98));
        m_boundsView->setImage(Image::named(QStringLiteral("DetailsPageTV-Default-Cache-PostLine-Vertical.png")));
        m_boundsView->setUserInteractionEnabled(false);
    }
    // Done on each load and not just on creation, so that the outline sits directly above the
    // poster whatever layoutPoster() did.
    insertSubviewAbove(m_boundsView, posterImageView());
    m_nameLabel->setFrame(Rect(10, 107, 131, 36));
    m_nameLabel->setFont(fonts::systemFont(12));
    m_nameLabel->setNumberOfLines(0);
    m_nameLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_nameLabel->setTextAlignment(TextAlignment::Center);
    m_nameLabel->setText(detailItem() ? detailItem()->videoTitle : QString());
    // The same rectangle as the playing frame in refreshListMarks(). It ends at x 148, 7 points
    // past the tile's width of 141 but still inside the gap of 10 to the next tile.
    layoutHighlight(Rect(2, 0, 146, 113));
    refreshMarks();
}

void MidPageDownloadViewInCell::setIsDownloaded(bool downloaded)
{
    m_isDownloaded = downloaded;
    refreshMarks();
}

void MidPageDownloadViewInCell::setIsSelected(bool selected)
{
    m_isSelected = selected;
    refreshMarks();
}

void MidPageDownloadViewInCell::setIsPlaying(bool playing)
{
    m_isPlaying = playing;
    refreshMarks();
}

// The mark comes back without a parent, so the caller has to insert it. Interaction is off so that
// a tap on the mark still counts for the tile.
ImageView* MidPageDownloadViewInCell::makeMark(const Rect& frame)
{
    auto* mark = new ImageView(frame);
    mark->setUserInteractionEnabled(false);
    return mark;
}

void MidPageDownloadViewInCell::refreshMarks()
{
    if (listType() == 0)
        refreshSeriesMarks();
    else
        refreshListMarks();
}

// Downloaded wins over selected, and selected over plain. The tick image is just hidden for a
// downloaded video, but deleted for a plain one.
void MidPageDownloadViewInCell::refreshSeriesMarks()
{
    const QColor shadowless = Qt::transparent;
    if (m_isDownloaded) {
        m_nameLabel->setTextColor(QColor(150, 150, 150));
        m_nameLabel->setShadowColor(shadowless);
        if (m_selectedImageView)
            m_selectedImageView->setHidden(true);
    } else if (m_isSelected) {
        m_nameLabel->setTextColor(QColor(86, 86, 86));
        if (!m_selectedImageView) {
            m_selectedImageView = makeMark(Rect(0, 0, 36, 36));
            m_selectedImageView->setImage(Image::named(QStringLiteral("DetailsPageTV-Btn-AddCache.png")));
        }
        // In a tile of 60 x 44 the centre is (30, 22), so the 36-point image covers x 12 to 48 and
        // y 4 to 40.
        m_selectedImageView->setCenter(Point(getViewWidth(0) / 2, getViewHeight(0) / 2));
        m_selectedImageView->setHidden(false);
        // Kept below the label so that the number stays readable on top of the tick image.
        insertSubviewBelow(m_selectedImageView, m_nameLabel);
    } else {
        m_nameLabel->setTextColor(QColor(86, 86, 86));
        m_nameLabel->setShadowColor(shadowless);
        if (m_selectedImageView)
            m_selectedImageView->removeAndDelete();
        // The mark pointers are raw, so they must be cleared after a delete; the next refresh
        // takes a non-null pointer for a living view.
        m_selectedImageView = nullptr;
    }
    // The playing icon gives way to the tick: it spans x 8 to 14 and would overlap the tick image,
    // which starts at 12.
    if (m_isPlaying && !m_isSelected) {
        if (!m_playingImage) {
            m_playingImage = makeMark(Rect(8, 17, 6, 9));
            m_playingImage->setImage(Image::named(QStringLiteral("DetailsPageTV-Anthology-Icon-play.png")));
        }
        insertSubviewBelow(m_playingImage, m_nameLabel);
    } else if (m_playingImage) {
        m_playingImage->removeAndDelete();
        m_playingImage = nullptr;
    }
}

// The downloaded badge and the checkbox exclude each other, and each branch deletes the other's
// view. Unlike a number tile, a poster tile also shows a mark when it is not selected: the empty
// checkbox.
void MidPageDownloadViewInCell::refreshListMarks()
{
    m_nameLabel->setTextColor(m_isDownloaded ? QColor(70, 70, 70) : QColor(86, 86, 86));
    if (m_isDownloaded) {
        if (!m_downloadedImageView) {
            m_downloadedImageView = makeMark(Rect(89, 79, 49, 22));
            m_downloadedImageView->setImage(Image::named(QStringLiteral("hasadded.png")));
        }
        addSubview(m_downloadedImageView);
        if (m_selectedImageView)
            m_selectedImageView->removeAndDelete();
        m_selectedImageView = nullptr;
    } else {
        if (m_downloadedImageView)
            m_downloadedImageView->removeAndDelete();
        m_downloadedImageView = nullptr;
        if (!m_selectedImageView)
            m_selectedImageView = makeMark(Rect(109, 74, 29, 29));
        // Set on each refresh because one view serves both the ticked and the empty state.
        m_selectedImageView->setImage(Image::named(m_isSelected ? QStringLiteral("Checkbox2-Selected.png")
                                                                : QStringLiteral("Checkbox2-Normal.png")));
        addSubview(m_selectedImageView);
    }
    // Handled apart from the two branches above, so the playing frame can appear together with the
    // badge or the checkbox.
    if (m_isPlaying) {
        if (!m_playingImage) {
            m_playingImage = makeMark(Rect(2, 0, 146, 113));
            // The insets keep a 15-point border of the image unstretched while the middle grows to
            // 146 x 113.
            m_playingImage->setImage(
                Image::named(QStringLiteral("Post-Highlighted.png")).resizable(EdgeInsets(15, 15, 15, 15)));
        }
        addSubview(m_playingImage);
    } else if (m_playingImage) {
        m_playingImage->removeAndDelete();
        m_playingImage = nullptr;
    }
}

void MidPageDownloadViewInCell::didSelectDownloadView()
{
    // A downloaded video neither changes its tick nor reports the tap.
    if (m_isDownloaded)
        return;
    // The tile shows the new state before the delegate is told. The row passes on an index without
    // that state, so the list has to keep its own record of the selection; the next fill of the
    // row overwrites the tile's tick with the list's answer.
    setIsSelected(!m_isSelected);
    if (m_delegate)
        m_delegate->didClickDownloadView(this);
}

void MidPageDownloadViewInCell::didClickView()
{
    didSelectDownloadView();
}

void MidPageDownloadViewInCell::touchesBegan(const TouchSet& touches, const Event* event)
{
    // The base class does not get the start of this touch, as the tap has already been acted on
    // here.
    if (listType() == 0) {
        didSelectDownloadView();
        return;
    }
    MidPagePosterTileView::touchesBegan(touches, event);
}

// ---------------------------------------------------------------- one row

MidPageVideoListDownloadCell::MidPageVideoListDownloadCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

MidPageVideoListDownloadCell::~MidPageVideoListDownloadCell() = default;

// Must be called before the row is filled: the count starts at 0, and the fill loop would then
// make no tiles. Tiles keep the type they were built with, so the type should not change once a
// row has some.
void MidPageVideoListDownloadCell::setListType(int type)
{
    m_listType = type;
    m_viewCountPerCell = type == 0 ? 10 : 4;
}

void MidPageVideoListDownloadCell::updateContentWithVideos(const VideoItemList& videos)
{
    m_videos = videos;
    const double width = MidPageDownloadViewInCell::getViewWidth(m_listType);
    const double gap = MidPageDownloadViewInCell::getViewGapWidth(m_listType);
    const double height = MidPageDownloadViewInCell::getViewHeight(m_listType);
    // The left edge is the column times width plus gap. Four posters end at 3 * 151 + 141 = 594,
    // ten numbers at 9 * 60 + 60 = 600.
    for (int i = 0; i < m_viewCountPerCell; ++i) {
        const VideoItemPtr video = i < videos.size() ? videos.at(i) : nullptr;
        MidPageDownloadViewInCell* tile = size_t(i) < m_downloadBtArray.size() ? m_downloadBtArray[size_t(i)] : nullptr;
        if (!video) {
            // Surplus tiles are hidden and not deleted, so a reused row can show them again. A
            // poster row that held four videos and now gets two hides columns 2 and 3.
            if (tile)
                tile->setHidden(true);
            continue;
        }
        if (!tile) {
            tile = new MidPageDownloadViewInCell(m_listType, video);
            tile->setFrame(Rect(i * (width + gap), 0, width, height));
            tile->setDelegate(this);
            contentView()->addSubview(tile);
            m_downloadBtArray.push_back(tile);
        }
        tile->setHidden(false);
        // This is the column within the row, not the index in the list; didClickDownloadView()
        // adds the row's share.
        tile->setCurrentIndex(i);
        tile->loadDetailItem(video);
        // The state comes from the list on each fill, so a reused tile does not show the marks of
        // its former video. The setters redraw but do not report a click, so filling a row cannot
        // change the selection.
        if (m_delegate) {
            tile->setIsPlaying(m_delegate->isVideoItemPlaying(video));
            tile->setIsSelected(m_delegate->isVideoItemSelected(video));
            tile->setIsDownloaded(m_delegate->isVideoItemDownloaded(video));
        }
    }
}

void MidPageVideoListDownloadCell::didClickDownloadView(MidPageDownloadViewInCell* view)
{
    // Column 2 of row 3 gives 2 + 3 * 4 = 14 for posters and 2 + 3 * 10 = 32 for numbers. The list
    // must therefore keep the row index current when it reuses a cell.
    if (m_delegate)
        m_delegate->didClickVideoItemWithIndex(view->currentIndex() + m_currentRowIndex * m_viewCountPerCell);
}
