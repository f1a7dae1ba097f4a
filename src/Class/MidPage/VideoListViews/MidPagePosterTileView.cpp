/*
 * Runs the picture and touch handling that concrete video tiles build on. A subclass stores a
 * video with takeItem, then lays out the poster and the highlight. The loaded flag decides whether
 * layoutPoster starts a request, and the request's answer sets it. Touches pass through one
 * tracking flag, which ends in didClickView when the finger lifts on the poster.
 */
#include "Class/MidPage/VideoListViews/MidPagePosterTileView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

MidPagePosterTileView::MidPagePosterTileView(int listType, const VideoItemPtr& item)
    : m_listType(listType), m_detailItem(item)
{
    setExclusiveTouch(true);
    m_nameLabel = new Label();
    m_nameLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_nameLabel);
}

MidPagePosterTileView::~MidPagePosterTileView() = default;

// The order of the list is the order of preference: a video with only the second and third address
// gives the second. Without a video or an address the result is empty, and layoutPoster then keeps
// the default picture.
QString MidPagePosterTileView::posterAddressOf(const VideoItemPtr& item)
{
    if (!item)
        return {};
    for (const QString& url : {item->bigVideoImageUrl, item->videoSourceImageUrl, item->bigHorImageUrl})
        if (!url.isEmpty())
            return url;
    return {};
}

void MidPagePosterTileView::takeItem(const VideoItemPtr& item)
{
    if (item != m_detailItem)
        m_isLoadedPoster = false;
    m_detailItem = item;
}

// Call takeItem first, since it clears the loaded flag for a new video. With the flag set, only
// the frame changes and the picture stays.
void MidPagePosterTileView::layoutPoster(const Rect& frame)
{
    if (!m_posterImageView) {
        m_posterImageView = new ImageView(frame);
        m_posterImageView->setClipsToBounds(true);
    }
    m_posterImageView->setFrame(frame);
    if (m_posterImageView->superview() != this)
        addSubview(m_posterImageView);
    if (m_isLoadedPoster)
        return;
    m_posterImageView->setContentMode(ContentMode::ScaleToFill);
    m_posterImageView->setImage(Image::named(QStringLiteral("default-PostHorizontal.png")));
    const QString url = posterAddressOf(m_detailItem);
    if (!url.isEmpty())
        startLoadImage(url);
}

void MidPagePosterTileView::layoutHighlight(const Rect& frame)
{
    if (!m_highlightImageView) {
        m_highlightImageView = new ImageView(frame);
        m_highlightImageView->setImage(
            Image::named(QStringLiteral("Post-Highlighted.png")).resizable(EdgeInsets(15, 15, 15, 15)));
        m_highlightImageView->setAlpha(0);
        m_highlightImageView->setUserInteractionEnabled(false);
    }
    if (m_posterImageView)
        insertSubviewAbove(m_highlightImageView, m_posterImageView);
    else
        addSubview(m_highlightImageView);
}

void MidPagePosterTileView::startLoadImage(const QString& url)
{
    m_isLoadedPoster = false;
    // The answer can arrive after the tile is gone, so the callback reaches it only through this
    // pointer.
    QPointer<MidPagePosterTileView> self(this);
    m_loader.load(url, [self](const QImage& picture) {
        if (!self)
            return;
        if (picture.isNull()) {
            self->m_isLoadedPoster = false;
            return;
        }
        ImageView* poster = self->m_posterImageView;
        poster->setImage(Image(picture));
        // A 320 by 180 picture is stretched over the poster. A 180 by 320 or a square one keeps
        // its proportions.
        poster->setContentMode(picture.width() > picture.height() ? ContentMode::ScaleToFill
                                                                  : ContentMode::ScaleAspectFit);
        self->m_isLoadedPoster = true;
    });
}

void MidPagePosterTileView::highLightShow(bool show)
{
    if (!m_highlightImageView)
        return;
    View::beginAnimations(QStringLiteral("selectedMaskViewWithAnimation"));
    View::setAnimationDuration(kHighlightSeconds);
    if (show)
        m_highlightImageView->setAlpha(0);
    m_highlightImageView->setAlpha(show ? 1 : 0);
    View::commitAnimations();
}

bool MidPagePosterTileView::touchIsOnPoster(const TouchSet& touches) const
{
    const Touch* touch = touches.anyObject();
    return touch && m_posterImageView && m_posterImageView->bounds().contains(touch->locationInView(m_posterImageView));
}

void MidPagePosterTileView::touchesBegan(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    if (!touchIsOnPoster(touches))
        return;
    m_tracksTouch = true;
    highLightShow(true);
}

void MidPagePosterTileView::touchesMoved(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    // Leaving the poster ends the tracking for good: sliding back onto it neither lights the
    // highlight again nor makes a tap.
    if (m_tracksTouch && !touchIsOnPoster(touches)) {
        m_tracksTouch = false;
        highLightShow(false);
    }
}

void MidPagePosterTileView::touchesEnded(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    if (!m_tracksTouch)
        return;
    // The tracking flag and the highlight are settled before didClickView, so the subclass's
    // handler finds the tile at rest.
    m_tracksTouch = false;
    highLightShow(false);
    if (touchIsOnPoster(touches))
        didClickView();
}

void MidPagePosterTileView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(touches);
    Q_UNUSED(event);
    if (!m_tracksTouch)
        return;
    m_tracksTouch = false;
    highLightShow(false);
}
