/*
 * Shows one album as a row of a ranking: poster, rank mark and eight text labels over a background
 * that lights up under a touch. The constructor builds the fixed layout once, and
 * updateRankVideoViewInfo then fills it for an album and can be called again for another. The
 * poster comes from the shared image cache, which knows this view as the requester and answers
 * through webImageDidLoad. A touch that ends inside the row passes the view to the delegate, while
 * the highlight stays until a cancelled touch or the reset notification clears it.
 */
#include "Class/View/VideoViews/RankVideoView.h"

#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/Utility/Classes/Additions/FactText.h"
#include "platform/ui/Fonts.h"

using namespace platform::ui;

namespace {
const Rect kPoster(25, 31, 122, 166);
const QString kRankEnterSource = QStringLiteral("1000020003");
const QString kDefaultPoster = QStringLiteral("Default-PostVertical.png");

// "<prefix><value>" for a present value; nothing otherwise.
QString line(const char* prefix, const QString& value)
{
    return FactText::labelled(QString::fromUtf8(prefix), value);
}
} // namespace

RankVideoView::RankVideoView(const Rect& frame) : View(frame)
{
    addWholeBackgroundImageView(Rect(frame.x(), frame.y() + 18, frame.width(), frame.height()));
    // The poster view must exist before the shadow, bounds, bottom and line images, which are
    // inserted above or below it.
    addVideoImageView(kPoster);
    addBackgroundImageView(Rect(kPoster.x() - 3, kPoster.y() - 3, 128.5, 174));
    addBoundsImageView(kPoster);
    addBottomImageView(Rect(kPoster.x() - 21, kPoster.y() + 99, 165, 89));
    // The poster's right and bottom edges are at 147 and 197, so the line starts at (182, 197).
    addSplitImageView(Rect(kPoster.maxX() + 35, kPoster.maxY(), 826, 2));
    addRankImageView(Rect(945, 21, 58, 44));
    addRankLabels();
    // The observer captures this view, so the token must not outlive it; the destructor drops it
    // first.
    m_resetToken = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNSNotificationResetRankBackgroundImage), nullptr,
        [this](const platform::Notification&) { resetBackgroundImage(); });
}

RankVideoView::~RankVideoView()
{
    m_resetToken.reset();
    // A pending poster load must not answer a view that is gone. No cache is made just to cancel
    // at it.
    if (auto* cache = QVWebImageCache::sharedIfMade())
        cache->cancelForRequester(this);
}

void RankVideoView::addWholeBackgroundImageView(const Rect& frame)
{
    m_wholeBgImageView = new ImageView(frame);
    insertSubview(m_wholeBgImageView, 0);
}

void RankVideoView::addVideoImageView(const Rect& frame)
{
    m_videoImageView = new ImageView(frame);
    m_videoImageView->setContentMode(ContentMode::ScaleAspectFit);
    m_videoImageView->setUserInteractionEnabled(true);
    m_videoImageView->setImage(Image::named(kDefaultPoster));
    addSubview(m_videoImageView);
}

void RankVideoView::addBackgroundImageView(const Rect& frame)
{
    m_bgImageView = new ImageView(frame);
    m_bgImageView->setImage(Image::named(QStringLiteral("Default-PostShadowVertical.png")));
    insertSubviewBelow(m_bgImageView, m_videoImageView);
}

void RankVideoView::addBoundsImageView(const Rect& frame)
{
    m_boundsImageView = new ImageView(frame);
    m_boundsImageView->setImage(Image::named(QStringLiteral("posterBounds_Vertical.png")));
    insertSubviewAbove(m_boundsImageView, m_videoImageView);
}

void RankVideoView::addBottomImageView(const Rect& frame)
{
    m_bottomImageView = new ImageView(frame);
    m_bottomImageView->setImage(Image::named(QStringLiteral("Rank-Bg-PostShadow.png")));
    insertSubviewBelow(m_bottomImageView, m_videoImageView);
}

void RankVideoView::addSplitImageView(const Rect& frame)
{
    m_splitImageView = new ImageView(frame);
    m_splitImageView->setImage(Image::named(QStringLiteral("Rank-Line.png")));
    insertSubviewBelow(m_splitImageView, m_videoImageView);
}

void RankVideoView::addRankImageView(const Rect& frame)
{
    m_rankImageView = new ImageView(frame);
    addSubview(m_rankImageView);
}

void RankVideoView::addRankLabels()
{
    const QColor credits(61, 61, 61);
    struct Spec {
        double size;
        QColor colour;
    };
    // Sizes and colours match the frames below by index, so a change of order must be made in both
    // arrays.
    const Spec specs[8] = {{18, QColor(18, 18, 18)}, {16, credits}, {16, credits}, {16, credits},
                           {14, QColor(103, 103, 104)}, {16, credits}, {16, credits}, {16, credits}};
    // Title, then each line placed from the one before it.
    Rect frames[8];
    // The title stands at (187, 37). The left column goes down in steps of 30 from the director at
    // y = 67 to the comment at 157; the right column starts where the director's frame ends, at x
    // = 417, with its rows level with the left ones.
    frames[0] = Rect(kPoster.maxX() + 40, kPoster.y() + 6, 220, 26);
    frames[1] = Rect(frames[0].x(), frames[0].y() + 30, 230, 20);   // director
    frames[2] = Rect(frames[1].x(), frames[1].y() + 30, 230, 20);   // year
    frames[3] = Rect(frames[2].x(), frames[2].y() + 30, 230, 20);   // area
    frames[4] = Rect(frames[3].x(), frames[3].y() + 30, 706, 32);   // comment
    frames[5] = Rect(frames[1].maxX(), frames[1].y(), 470, 20);     // main actor
    frames[6] = Rect(frames[5].x(), frames[5].y() + 30, 470, 20);   // type
    frames[7] = Rect(frames[6].x(), frames[6].y() + 30, 470, 20);   // update
    for (int i = 0; i < 8; ++i)
        m_labels[i] = makePosterLabel(this, frames[i], fonts::fontWithName(QStringLiteral("Arial"), specs[i].size),
                                        specs[i].colour);
}

void RankVideoView::updateRankVideoViewInfo(const VideoAlbumPtr& album, int indexNumber, int viewType)
{
    if (!album) {
        for (QVLabel* label : m_labels)
            label->setText({});
        m_rankImageView->setImage(Image());
        return;
    }
    updateVideoImage(album);
    m_videoAlbum = album;
    // An album without info is shown like one whose fields are all at their defaults, so the lines
    // below need no null checks.
    const VideoAlbumInfo info = album->albumInfo ? *album->albumInfo : VideoAlbumInfo();
    videoTitleLabel()->setText(info.displayTitle());
    yearLabel()->setText(FactText::labelled(QStringLiteral("年代："), info.releaseYear));
    areaLabel()->setText(line("地区：", info.area));
    // A count of 12 gives "更新：更新至12集"; a count below 1 or view type 1 leaves the line empty.
    updateLabel()->setText(viewType == 1 || info.videoUpdateCount < 1
                               ? QString()
                               : QStringLiteral("更新：更新至%1集").arg(info.videoUpdateCount));
    commentLabel()->setText(info.subTitle);
    mainActorLabel()->setText(viewType == 16 ? QString() : line("主演：", info.mainActor));
    directorLabel()->setText(line("导演：", info.director));
    videoTypeLabel()->setText(line("类型：", info.subType));
    setRankImage(indexNumber);
}

// The index counts from 0, so 0 shows the first mark and 2 the third. Any other index clears the
// image, which removes the mark of an album shown here before.
void RankVideoView::setRankImage(int rankIndex)
{
    static const char* const marks[] = {"Rank-Connermark01.png", "Rank-Connermark02.png", "Rank-Connermark03.png"};
    if (rankIndex >= 0 && rankIndex < 3)
        m_rankImageView->setImage(Image::named(QString::fromLatin1(marks[rankIndex])));
    else
        m_rankImageView->setImage(Image());
}

void RankVideoView::updateVideoImage(const VideoAlbumPtr& album)
{
    const QString url = album && album->albumInfo ? album->albumInfo->bigVerImageUrl : QString();
    // For an unchanged address the poster on show, or the load still under way, is kept.
    if (isSameTextObject(url, m_imageUrl))
        return;
    // The default poster goes up at once, so the old album's picture is not seen while the new one
    // loads or when there is no address.
    m_videoImageView->setImage(Image::named(kDefaultPoster));
    m_imageUrl = url;
    // The previous album's poster must not land here later, also when the
    // new album has no address.
    auto& cache = QVWebImageCache::shared();
    // Must come before loadImage: both use this view as the requester, so a later cancel would
    // also drop the new load.
    cache.cancelForRequester(this);
    if (!url.isEmpty())
        cache.loadImage(url, this, QVWebImageRetryFailed);
}

// The address is not compared here; updateVideoImage keeps late pictures out by cancelling the
// earlier load whenever the address changes.
void RankVideoView::webImageDidLoad(const QImage& image, const QString&)
{
    m_videoImageView->setImage(Image(image));
}

void RankVideoView::resetBackgroundImage()
{
    m_wholeBgImageView->setImage(Image());
}

void RankVideoView::touchesBegan(const TouchSet&, const Event*)
{
    m_wholeBgImageView->setImage(Image::named(QStringLiteral("RankBg-Selected.png")).stretchable(1, 1));
}

void RankVideoView::touchesCancelled(const TouchSet&, const Event*)
{
    resetBackgroundImage();
}

void RankVideoView::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    // A finger lifted outside the row is no tap, and without an album there is nothing for the
    // receiver to open.
    if (!touch || !bounds().contains(touch->locationInView(this)) || !m_videoAlbum)
        return;
    VideoPosterViewDelegate* receiver = m_delegate.get();
    if (receiver && receiver->conformsToVideoPosterViewDelegate() && receiver->answersVideoViewTouched())
        receiver->videoViewTouched(this, kRankEnterSource);
}
