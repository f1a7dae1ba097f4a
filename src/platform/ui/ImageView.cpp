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
    const bool was = isAnimating();
    stopAnimating();
    m_animationImages = std::move(images);
    if (was)
        startAnimating();
}

void ImageView::startAnimating()
{
    if (m_animationImages.empty())
        return;
    const double count = double(m_animationImages.size());
    const double perFrame = m_animationDuration > 0 ? m_animationDuration / count : 1.0 / 30;
    m_frame = 0;
    m_passes = 0;
    m_timer.start(perFrame, [this] { advanceFrame(); });
    setNeedsDisplay();
}

void ImageView::stopAnimating()
{
    m_timer.invalidate();
    m_frame = -1;
    setNeedsDisplay();
}

void ImageView::advanceFrame()
{
    const int count = int(m_animationImages.size());
    if (count == 0) {
        stopAnimating();
        return;
    }
    m_frame += 1;
    if (m_frame >= count) {
        m_passes += 1;
        if (m_repeatCount > 0 && m_passes >= m_repeatCount) {
            stopAnimating();
            return;
        }
        m_frame = 0;
    }
    setNeedsDisplay();
}

Image ImageView::displayedImage() const
{
    if (m_frame >= 0 && m_frame < int(m_animationImages.size()))
        return m_animationImages[size_t(m_frame)];
    if (m_highlighted && !m_highlightedImage.isNull())
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const
{
    return m_image.size();
}

void ImageView::drawRect(QPainter& painter, const Rect& rect)
{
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
    if (!colour || isAnimating() || image.isStretchable()
        || !(contentMode() == ContentMode::ScaleToFill || contentMode() == ContentMode::Redraw))
        return OwnDrawing::Other;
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
        if (s.width <= 0 || s.height <= 0)
            return;
        const double kx = b.width() / s.width;
        const double ky = b.height() / s.height;
        const double k = mode == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        const double w = s.width * k;
        const double h = s.height * k;
        r = Rect(b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h);
        break;
    }
    default: {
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
