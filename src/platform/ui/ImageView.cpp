/*
 * Chooses one picture out of the plain image, the highlighted image and the animation frames, and
 * paints it where the content mode puts it. displayedImage() makes that choice for both drawRect()
 * and ownDrawing(), so the two agree. The current frame is not stored: it is worked out from the
 * timer's intervals since the start, and a tick only asks for a redraw or ends the play.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image) : View(Rect(Point(), image.size())), m_image(image)
{
    setUserInteractionEnabled(false);
}

ImageView::~ImageView() = default;

void ImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image)
{
    m_highlightedImage = image;
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<Image> images)
{
    // A running play is restarted because its interval depends on the number of images: over 1 s,
    // 10 images take 0.1 s each and 5 take 0.2 s. With an empty new list startAnimating() does
    // nothing and the play stays stopped.
    const bool was = isAnimating();
    stopAnimating();
    m_animationImages = std::move(images);
    if (was)
        startAnimating();
}

double ImageView::frameSeconds() const
{
    // 12 images over 0.6 s give 0.05 s each. startAnimating() turns an empty list away before
    // calling this, so the count is not zero here.
    const double count = double(m_animationImages.size());
    return m_animationDuration > 0 ? m_animationDuration / count : 1.0 / 30;
}

void ImageView::startAnimating()
{
    if (m_animationImages.empty())
        return;
    // The interval is fixed here, so a duration set during a play counts from the next start. The
    // last argument is true only for an endless play; one with a repeat count has to keep ticking
    // to reach its end.
    m_timer.start(frameSeconds(), [this] { advanceFrame(); }, m_repeatCount == 0);
    setNeedsDisplay();
}

void ImageView::stopAnimating()
{
    m_timer.invalidate();
    setNeedsDisplay();
}

int ImageView::currentFrameIndex() const
{
    const int count = int(m_animationImages.size());
    if (!isAnimating() || count == 0)
        return -1;
    // With 4 frames, 6 intervals since the start give 6 % 4 = frame 2.
    return int(m_timer.intervalsSinceStart() % count);
}

void ImageView::advanceFrame()
{
    const long long count = (long long)m_animationImages.size();
    // 4 frames repeated 3 times stop at interval 12. After that displayedImage() falls back to the
    // highlighted or plain image, not the last frame.
    if (count == 0 || (m_repeatCount > 0 && m_timer.intervalsSinceStart() >= count * m_repeatCount)) {
        stopAnimating();
        return;
    }
    setNeedsDisplay();
}

Image ImageView::displayedImage() const
{
    // A frame goes before the highlighted image, and a highlighted view without a highlighted
    // image keeps showing the plain one.
    if (const int frame = currentFrameIndex(); frame >= 0)
        return m_animationImages[size_t(frame)];
    if (m_highlighted && !m_highlightedImage.isNull())
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const
{
    // The plain image alone sets the size; the offered size, the highlighted image and the frames
    // have no say.
    return m_image.size();
}

void ImageView::drawRect(QPainter& painter, const Rect& rect)
{
    // Tells the timer that the view is being painted, which is what wakes an endless play that was
    // resting.
    m_timer.viewDraws();
    View::drawRect(painter, rect);
    drawImageWithContentMode(painter, displayedImage(), bounds(), contentMode());
}

View::OwnDrawing ImageView::ownDrawing() const
{
    const OwnDrawing background = backgroundDrawing();
    const Image image = displayedImage();
    if (image.isNull() || background == OwnDrawing::Other)
        return background;
    // A picture of one colour stretched over the whole bounds.
    const std::optional<QRgb> colour = image.oneColour();
    // Only a still picture stretched over the whole bounds counts as one colour; in other modes it
    // may leave background showing around it.
    if (!colour || isAnimating() || image.isStretchable()
        || !(contentMode() == ContentMode::ScaleToFill || contentMode() == ContentMode::Redraw))
        return OwnDrawing::Other;
    // A see-through colour over an opaque background of one colour still blends to a single opaque
    // colour.
    return qAlpha(*colour) == 255 || background == OwnDrawing::OneOpaqueColour ? OwnDrawing::OneOpaqueColour
                                                                              : OwnDrawing::OneColour;
}

void drawImageWithContentMode(QPainter& painter, const Image& image, const Rect& b, ContentMode mode)
{
    if (image.isNull() || b.isEmpty())
        return;
    const Size s = image.size();
    Rect r = b;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An image without width or height would divide by zero below.
        if (s.width <= 0 || s.height <= 0)
            return;
        const double kx = b.width() / s.width;
        const double ky = b.height() / s.height;
        // A 100 x 50 image in 200 x 200 has kx = 2 and ky = 4. Fit takes 2 and gives 200 x 100,
        // placed 50 down; fill takes 4 and gives 400 x 200, starting 100 left of the bounds.
        // Nothing is clipped here.
        const double k = mode == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        const double w = s.width * k;
        const double h = s.height * k;
        r = Rect(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h);
        break;
    }
    default: {
        // Starts centred, then each test below moves one axis to an edge: Top changes only y,
        // TopLeft both, and a mode named in none of them stays centred. The image keeps its own
        // size.
        double x = b.x() + (b.width() - s.width) / 2;
        double y = b.y() + (b.height() - s.height) / 2;
        if (mode == ContentMode::Left || mode == ContentMode::TopLeft || mode == ContentMode::BottomLeft)
            x = b.x();
        if (mode == ContentMode::Right || mode == ContentMode::TopRight || mode == ContentMode::BottomRight)
            x = b.maxX() - s.width;
        if (mode == ContentMode::Top || mode == ContentMode::TopLeft || mode == ContentMode::TopRight)
            y = b.y();
        if (mode == ContentMode::Bottom || mode == ContentMode::BottomLeft || mode == ContentMode::BottomRight)
            y = b.maxY() - s.height;
        r = Rect(x, y, s.width, s.height);
        break;
    }
    }
    image.draw(painter, r);
}

} // namespace platform::ui
