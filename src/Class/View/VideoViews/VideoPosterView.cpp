/*
 * Builds a tile from stacked views and refills the same views each time another album is shown.
 * initWithFrame makes the background, picture, frame overlay and title; the tips strip, corner
 * mark and highlight are made on first use, then hidden or faded out instead of deleted.
 * updateVideoPosterView asks the shared cache for the picture and fills the texts from virtual
 * answers, so a screen's kind changes the look without changing the flow. The picture arrives in
 * webImageDidLoad, during the request or later. initWithFrame has to run before an update, which
 * uses the picture and title views unchecked.
 */
#include "Class/View/VideoViews/VideoPosterView.h"

#include "platform/ui/Fonts.h"

using namespace platform::ui;

// Compares buffer address and length, so the cost does not grow with the text. Equal texts in
// separate buffers count as different, which makes updateVideoImage load again; a copy that still
// shares its data counts as the same. The null test keeps a null text apart from an empty one.
bool isSameTextObject(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a.constData() == b.constData() && a.size() == b.size();
}

QVLabel* makePosterLabel(View* parent, const Rect& frame, const QFont& font, const QColor& colour)
{
    auto* label = new QVLabel(frame);
    label->setFont(font);
    label->setAlignment(TextAlignment::Left);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    parent->addSubview(label);
    return label;
}

VideoPosterView::VideoPosterView(const Rect& frame, bool isVerticalMode) : View(frame), m_bVerticalMode(isVerticalMode)
{
}

VideoPosterView::~VideoPosterView()
{
    // Asks only for an existing cache, so a dying tile does not create one just to cancel nothing.
    if (auto* cache = QVWebImageCache::sharedIfMade())
        cache->cancelForRequester(this);
}

void VideoPosterView::initWithFrame(const Rect& frame, bool isVerticalMode)
{
    setFrame(frame);
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    // Set before the first image name or frame is asked for, since those answers choose by
    // orientation.
    m_bVerticalMode = isVerticalMode;
    addBgImageView(Rect(0, 0, frame.width(), frame.height()));
    const Rect picture = getVideoImageViewFrame();
    addVideoImageView(picture);
    addVideoBoundsImageView(picture);
    // In a portrait tile the picture is (4, 3, 122, 166), so the title starts at y 3 + 166 + 8 =
    // 177. No album is set yet, so this height is provisional and setVideoTitle works it out
    // again.
    addVideoTitleLabel(Rect(picture.x(), picture.y() + picture.height() + 8, picture.width(),
                            getTitleLinesNumber() * 20.0));
}

void VideoPosterView::addBgImageView(const Rect& frame)
{
    m_bgImageView = new ImageView(frame);
    m_bgImageView->setImage(Image::named(getBgImageName()));
    // Index 0 puts the shadow behind the tile's other views.
    insertSubview(m_bgImageView, 0);
}

void VideoPosterView::addVideoImageView(const Rect& frame)
{
    m_videoImageView = new ImageView(frame);
    m_videoImageView->setImage(Image::named(getDefaultImageName()));
    addSubview(m_videoImageView);
}

void VideoPosterView::addVideoBoundsImageView(const Rect& frame)
{
    m_boundsImageView = new ImageView(frame);
    m_boundsImageView->setImage(Image::named(getBoundsImageName()));
    addSubview(m_boundsImageView);
}

void VideoPosterView::addVideoTitleLabel(const Rect& frame)
{
    m_videoTitleLabel = makePosterLabel(this, frame, fonts::systemFont(15), QColor(65, 66, 68));
}

void VideoPosterView::addVideoTipsLabel(const Rect& frame)
{
    m_videoTipsLabel = makePosterLabel(this, frame, fonts::systemFont(12), QColor(187, 191, 195));
    // An opacity of 0.7 becomes int(178.5 + 0.5) = 179 and replaces the clear background from
    // makePosterLabel.
    m_videoTipsLabel->setBackgroundColor(QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    m_videoTipsLabel->setTextOrigin(Point(2, 1));
}

void VideoPosterView::addPosterCornerImageView(const Rect& frame)
{
    m_posterCornerImageView = new ImageView(frame);
    addSubview(m_posterCornerImageView);
}

// ---------------------------------------------------------------- layout answers

Rect VideoPosterView::getVideoImageViewFrame() const
{
    return m_bVerticalMode ? Rect(4, 3, 122, 166) : Rect(3, 1, 172, 129);
}

Rect VideoPosterView::getHighlightImageViewFrame() const
{
    const double grow = m_bVerticalMode ? 7 : 8;
    // A negative inset grows the frame: the portrait picture (4, 3, 122, 166) gives (-3, -4, 136,
    // 180), which reaches past the tile's left and top edges.
    return m_videoImageView->frame().insetBy(-grow, -grow);
}

QString VideoPosterView::getDefaultImageName() const
{
    return m_bVerticalMode ? QStringLiteral("Default-PostVertical.png") : QStringLiteral("default-PostHorizontal.png");
}

QString VideoPosterView::getBgImageName() const
{
    return m_bVerticalMode ? QStringLiteral("Default-PostShadowVertical.png")
                           : QStringLiteral("default-PostShadowHorizontal.png");
}

QString VideoPosterView::getHighlightImageName() const
{
    return m_bVerticalMode ? QStringLiteral("video_highlight_vertical.png")
                           : QStringLiteral("video_highlight_horizontal.png");
}

QString VideoPosterView::getBoundsImageName() const
{
    return m_bVerticalMode ? QStringLiteral("posterBounds_Vertical.png") : QStringLiteral("posterBounds_Horizontal.png");
}

VideoAlbumInfoPtr VideoPosterView::albumInfo() const
{
    return m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
}

QString VideoPosterView::getVideoTipsText() const
{
    const auto info = albumInfo();
    return info ? info->tip() : QString();
}

// Prefers the picture made for the orientation and falls back to the other, so an album with
// information gives an empty address only when both are empty.
QString VideoPosterView::getVideoImageUrl(const VideoAlbumPtr& album) const
{
    const auto info = album ? album->albumInfo : nullptr;
    if (!info)
        return {};
    if (m_bVerticalMode)
        return info->bigVerImageUrl.isEmpty() ? info->bigHorImageUrl : info->bigVerImageUrl;
    return info->bigHorImageUrl.isEmpty() ? info->bigVerImageUrl : info->bigHorImageUrl;
}

Size VideoPosterView::getProperStringSize(const QString& text, const QFont& font)
{
    if (text.isNull())
        return Size(0, 0);
    return textSize(text, font, Size(9999, 9999), LineBreakMode::TailTruncation);
}

// ---------------------------------------------------------------- showing an album

void VideoPosterView::updateVideoPosterView(const VideoAlbumPtr& album)
{
    // The album object's identity decides, so passing the shown album again after changing its
    // fields redraws nothing. Null passes this test and clears the tile.
    if (album == m_videoAlbum && album)
        return;
    if (!album) {
        // A fetch still running for the previous album must not land on the emptied tile.
        QVWebImageCache::shared().cancelForRequester(this);
        setVideoTitle({});
        setVideoTips({});
        setPosterCornerImage({});
        m_videoImageView->setImage(Image::named(getDefaultImageName()));
        // With the address forgotten, showing the same album later requests its picture again
        // instead of leaving the default poster.
        m_imageUrl = QString();
        m_videoAlbum.reset();
        return;
    }
    updateVideoImage(album);
    // Stored before the texts are set, because albumInfo and the virtual answers below read
    // m_videoAlbum and would otherwise describe the previous album.
    m_videoAlbum = album;
    const auto info = albumInfo();
    setVideoTitle(info ? info->displayTitle() : QString());
    setVideoTips(needsShowVideoTipsLabel() ? getVideoTipsText() : QString());
    setPosterCornerImage(needsShowPosterCornerView() ? getPosterCornerImageName() : QString());
}

void VideoPosterView::updateVideoImage(const VideoAlbumPtr& album)
{
    const QString url = getVideoImageUrl(album);
    // An unchanged address keeps the present picture, or the fetch still under way, without a
    // flash of the default poster.
    if (!isSameTextObject(url, m_imageUrl)) {
        m_videoImageView->setImage(Image::named(getDefaultImageName()));
        // The previous album's picture must not land here later, also when
        // the new album has no address.
        auto& cache = QVWebImageCache::shared();
        cache.cancelForRequester(this);
        if (!url.isEmpty()) {
            m_imageUrl = url; // set first: a picture in the cache comes back at once
            cache.loadImage(url, this, QVWebImageRetryFailed);
        }
    }
    // Records an empty address too, so a later album with a real one is seen as different.
    m_imageUrl = url;
}

// Can run inside loadImage, before updateVideoPosterView has stored the new album, so nothing here
// may rely on m_videoAlbum.
void VideoPosterView::webImageDidLoad(const QImage& image, const QString& url)
{
    Q_UNUSED(url);
    // Only a picture wider than it is tall keeps its proportions: 1280 x 720 in the 122 wide
    // portrait frame is drawn about 69 high. Square and tall pictures are stretched over the whole
    // frame.
    m_videoImageView->setContentMode(image.width() > image.height() ? ContentMode::ScaleAspectFit
                                                                    : ContentMode::ScaleToFill);
    m_videoImageView->setImage(Image(image));
    // Set outside the animation block, so the fade starts from a fully transparent picture.
    m_videoImageView->setAlpha(0);
    View::beginAnimations(QStringLiteral("Alpha change"));
    View::setAnimationDuration(0.2);
    View::setAnimationCurve(AnimationCurve::Linear);
    m_videoImageView->setAlpha(1);
    View::commitAnimations();
}

void VideoPosterView::setVideoTitle(const QString& title)
{
    Rect frame = m_videoTitleLabel->frame();
    // The line count can depend on the album, so the height follows it on each update; two lines
    // give 40.
    frame.size.height = getTitleLinesNumber() * 20.0;
    m_videoTitleLabel->setFrame(frame);
    m_videoTitleLabel->setText(title);
}

void VideoPosterView::setVideoTips(const QString& tips)
{
    if (!tips.isEmpty()) {
        if (!m_videoTipsLabel) {
            const Rect picture = m_videoImageView->frame();
            // Covers the lowest 16 of the picture: a portrait picture ends at y 169, so the strip
            // starts at 153.
            addVideoTipsLabel(Rect(picture.x(), picture.maxY() - 16, picture.width(), 16));
        }
        m_videoTipsLabel->setText(tips);
        m_videoTipsLabel->setHidden(false);
    } else if (m_videoTipsLabel) {
        m_videoTipsLabel->setText({});
        m_videoTipsLabel->setHidden(true);
    }
}

void VideoPosterView::setPosterCornerImage(const QString& imageName)
{
    if (!imageName.isEmpty()) {
        if (!m_posterCornerImageView) {
            const Rect picture = m_videoImageView->frame();
            // Starts one unit outside the picture's top left corner, at (3, 2) in a portrait tile.
            addPosterCornerImageView(Rect(picture.x() - 1, picture.y() - 1, 45, 46));
        }
        m_posterCornerImageView->setImage(Image::named(imageName));
        m_posterCornerImageView->setHidden(false);
    } else if (m_posterCornerImageView) {
        m_posterCornerImageView->setImage(Image());
        m_posterCornerImageView->setHidden(true);
    }
}

// ---------------------------------------------------------------- highlight and tap

void VideoPosterView::showHighLightView(bool show)
{
    // Made at alpha 0, so that the first touch fades it in as later ones do, and placed directly
    // above the picture, which leaves the frame overlay in front of it.
    if (!m_highLightView) {
        m_highLightView = new ImageView(getHighlightImageViewFrame());
        m_highLightView->setImage(Image::named(getHighlightImageName()));
        m_highLightView->setAlpha(0);
        insertSubviewAbove(m_highLightView, m_videoImageView);
    }
    View::beginAnimations(QStringLiteral("highLightViewWithAnimation"));
    View::setAnimationDuration(0.5);
    m_highLightView->setAlpha(show ? 1.0 : 0.0);
    View::commitAnimations();
}

void VideoPosterView::touchesBegan(const TouchSet&, const Event*)
{
    showHighLightView(true);
}

void VideoPosterView::touchesCancelled(const TouchSet&, const Event*)
{
    showHighLightView(false);
}

void VideoPosterView::touchesEnded(const TouchSet& touches, const Event*)
{
    showHighLightView(false);
    const Rect picture = m_videoImageView->frame();
    bool onPicture = false;
    // One touch on the picture is enough; a release over the title only fades the highlight.
    for (Touch* touch : touches)
        onPicture = onPicture || picture.contains(touch->locationInView(this));
    if (!onPicture || !m_videoAlbum)
        return;
    VideoPosterViewDelegate* receiver = m_delegate.get();
    if (receiver && receiver->conformsToVideoPosterViewDelegate() && receiver->answersVideoViewTouched())
        receiver->videoViewTouched(this, m_enterSource);
}

// Casts across to the tile interface, so poster tiles and rank rows both work; a null view or one
// without that interface gives null.
VideoAlbumPtr albumOfTappedTile(View* tile)
{
    const auto* shown = dynamic_cast<const VideoAlbumTile*>(tile);
    return shown ? shown->videoAlbum() : nullptr;
}
