/*
 * Builds a row's poster, title and frame views on first use and refills them whenever the row gets
 * another item. Either reset method stores its item, clears the other kind, runs layoutContent and
 * drops the mark, so a reused cell carries nothing over. m_loadingURL ties a picture request to
 * its answer: layoutContent sets it when asking the shared cache, and webImageDidLoad accepts only
 * a picture for that address.
 */
#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// The other views are placed from this: the title starts at y 5 + 90 + 5 = 100, and the frame
// picture, 8 points larger on each side, starts at (6, -3) and measures 138 by 106.
constexpr Rect kPosterFrame(14, 5, 122, 90);

Image frameImage(const char* name)
{
    return Image::named(QString::fromLatin1(name)).resizable(EdgeInsets(18, 18, 18, 18));
}

QString firstAddress(const VideoBaseInfo& info)
{
    // The first non-empty address wins; with all three empty the result is an empty string, which
    // layoutContent treats as no poster.
    for (const QString* url : {&info.bigVideoImageUrl, &info.bigHorImageUrl, &info.videoSourceImageUrl})
        if (!url->isEmpty())
            return *url;
    return {};
}

} // namespace

QMRecommendedListCell::QMRecommendedListCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(Qt::transparent);
    setBackgroundColor(Qt::transparent);
    // The frame picture begins 3 points above the row, so clipping would cut its top edge.
    setClipsToBounds(false);
    m_selectedImage = frameImage("PlayerEpisode-PostBg-Selected.png");
    m_normalImage = frameImage("PlayerEpisode-PostBg-Normal.png");
}

QMRecommendedListCell::~QMRecommendedListCell()
{
    // The cache was given this cell as requester, so a pending load must be cancelled before the
    // cell goes; a cache that was never made has nothing to cancel.
    if (auto* cache = QVWebImageCache::sharedIfMade())
        cache->cancelForRequester(this);
}

void QMRecommendedListCell::resetWithRecommendedVideoData(const VideoItemPtr& item)
{
    m_videoItem = item;
    m_videoAlbum.reset();
    layoutContent();
    selectedVideo(false);
}

void QMRecommendedListCell::resetWithRecommendedVideoData(const VideoAlbumPtr& album)
{
    m_videoAlbum = album;
    m_videoItem.reset();
    layoutContent();
    selectedVideo(false);
}

QString QMRecommendedListCell::posterURL() const
{
    if (m_videoItem)
        return firstAddress(*m_videoItem);
    if (m_videoAlbum && m_videoAlbum->albumInfo)
        return firstAddress(*m_videoAlbum->albumInfo);
    return {};
}

QString QMRecommendedListCell::titleText() const
{
    if (m_videoAlbum && m_videoAlbum->albumInfo)
        return m_videoAlbum->albumInfo->videoTitle;
    return {};
}

QString QMVideosListCell::titleText() const
{
    // setIsSeriesVideo does not refresh the label, so it has to be called before the item is set.
    // A series episode with playOrder 3 reads 第3集; any other item shows its own title.
    const VideoItemPtr& item = baseVideoItem();
    if (!item)
        return QMRecommendedListCell::titleText();
    return m_isSeriesVideo ? QStringLiteral("第%1集").arg(item->playOrder) : item->videoTitle;
}

void QMRecommendedListCell::layoutContent()
{
    if (!m_posterView) {
        m_posterView = new ImageView(kPosterFrame);
        m_posterView->setBorder(2, Qt::transparent);
        m_posterView->setContentMode(ContentMode::ScaleAspectFill);
        m_posterView->setClipsToBounds(true);
        contentView()->addSubview(m_posterView);
    }
    if (!m_titleLabel) {
        m_titleLabel = new Label(Rect(kPosterFrame.x() + 2, kPosterFrame.maxY() + 5, 122, 30));
        m_titleLabel->setFont(fonts::systemFont(12));
        m_titleLabel->setTextColor(Qt::white);
        m_titleLabel->setTextAlignment(TextAlignment::Left);
        m_titleLabel->setNumberOfLines(2);
        m_titleLabel->setLineBreakMode(LineBreakMode::TailTruncation);
        m_titleLabel->setBackgroundColor(Qt::transparent);
        contentView()->addSubview(m_titleLabel);
    }
    if (!m_frameView) {
        m_frameView = new ImageView(kPosterFrame.insetBy(-8, -8));
        m_frameView->setBackgroundColor(Qt::transparent);
        contentView()->addSubview(m_frameView);
    }
    m_titleLabel->setText(titleText());

    const QString url = posterURL();
    auto& cache = QVWebImageCache::shared();
    // The same non-empty address keeps its picture or running load. A new or empty one cancels the
    // old request and puts the placeholder back first, so a reused row does not show the former
    // poster.
    if (url != m_loadingURL || url.isEmpty()) {
        cache.cancelForRequester(this);
        m_posterView->setImage(Image::named(QStringLiteral("default-PostHorizontal.png")));
        m_loadingURL = url;
        if (!url.isEmpty())
            cache.loadImage(url, this, QVWebImageRetryFailed);
    }
}

void QMRecommendedListCell::webImageDidLoad(const QImage& image, const QString& url)
{
    if (url == m_loadingURL && m_posterView)
        m_posterView->setImage(Image(image));
}

void QMRecommendedListCell::selectedVideo(bool selected)
{
    m_selected = selected;
    if (m_frameView)
        m_frameView->setImage(selected ? m_selectedImage : m_normalImage);
}

void QMRecommendedListCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    if (!m_frameView)
        return;
    // Ending the touch returns to the picture chosen by m_selected, so highlighting does not lose
    // the mark.
    if (highlighted)
        m_frameView->setImage(frameImage("PlayerEpisode-PostBg-Highlighted.png"));
    else
        m_frameView->setImage(m_selected ? m_selectedImage : m_normalImage);
}

void QMRecommendedListCell::didMoveToSuperview()
{
    TableViewCell::didMoveToSuperview();
    if (superview() && (m_videoItem || m_videoAlbum) && !m_posterView) {
        layoutContent();
        selectedVideo(false);
    }
}
