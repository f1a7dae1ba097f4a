/*
 * Scales, crops, rotates, blurs and decorates pictures, and builds stretchable, coloured or
 * captured ones. The QImage functions work in pixels and build on each other: a thumbnail is a
 * filling resize, a centred crop, an optional border and a corner clip. The functions on platform
 * images take sizes in points, multiply them by the main screen's scale to get a pixel canvas, and
 * attach that scale to the result. No state is kept between calls.
 */
#include "modules/Utility/Classes/Additions/ImageAdditions.h"

#include "modules/Utility/Classes/Additions/ImageNamed.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ImageAdditions {

using platform::ui::Image;
using platform::ui::Size;

namespace {
Qt::TransformationMode modeFor(int quality)
{
    return quality == 1 ? Qt::FastTransformation : Qt::SmoothTransformation;
}

// Premultiplied alpha lets smooth scaling and rotation blend edge pixels without colour bleeding
// in from transparent ones, and gives rotated pictures room for transparent corners.
QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Without a main screen the scale is 1, so points and pixels coincide.
double screenScale()
{
    auto* screen = platform::ui::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}

// A transparent canvas of the size, to draw into.
QImage canvas(QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    return out;
}
} // namespace

QImage transformWidthHeight(const QImage& image, double width, double height)
{
    // Fractions are cut off, so a width of 0.9 becomes 0 and the answer is a null picture.
    const QSize size{int(width), int(height)};
    if (image.isNull() || size.isEmpty())
        return QImage();
    return argb(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage croppedImage(const QImage& image, const QRect& rect)
{
    if (image.isNull())
        return QImage();
    // QImage::copy pads whatever lies outside the picture with transparent pixels. Clipping first
    // avoids that, so a rectangle reaching over an edge gives a smaller result than asked for.
    return image.copy(rect.intersected(image.rect()));
}

QImage resizedImage(const QImage& image, QSize size, int quality, int orientation)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    // Turned before scaling, so that the requested size describes the upright picture; a quarter
    // turn swaps width and height.
    const QImage upright = orientation == 0 ? image : rotateImage(image, orientation);
    return upright.scaled(size, Qt::IgnoreAspectRatio, modeFor(quality));
}

QImage resizedImageWithContentMode(const QImage& image, int contentMode, QSize bounds, int quality)
{
    if (image.isNull())
        return QImage();
    // For a 400x200 picture and bounds of 100x100, h is 0.25 and v is 0.5. Fit takes the smaller
    // and gives 100x50, inside the bounds; fill takes the larger and gives 200x100, covering them.
    // Both keep the proportions.
    const double h = double(bounds.width()) / image.width();
    const double v = double(bounds.height()) / image.height();
    double ratio;
    if (contentMode == 1)
        ratio = std::min(h, v);
    else if (contentMode == 2)
        ratio = std::max(h, v);
    else
        throw std::invalid_argument(QString::asprintf("Unsupported content mode: %d", contentMode).toStdString());
    return resizedImage(image, QSize(int(image.width() * ratio), int(image.height() * ratio)), quality);
}

QImage thumbnailImage(const QImage& image, int thumbnailSize, unsigned borderSize, unsigned cornerRadius,
                      int quality)
{
    if (image.isNull())
        return QImage();
    // Filling makes the shorter side match the thumbnail and leaves the excess on the longer one.
    // A 400x200 picture with a thumbnail size of 100 becomes 200x100, and the crop then starts at
    // x = 50 to keep the middle.
    const QImage resized = resizedImageWithContentMode(image, 2, QSize(thumbnailSize, thumbnailSize), quality);
    const QRect crop(int(std::round((resized.width() - thumbnailSize) / 2.0)),
                     int(std::round((resized.height() - thumbnailSize) / 2.0)), thumbnailSize, thumbnailSize);
    QImage out = croppedImage(resized, crop);
    // The border is added outside, so a thumbnail of 100 with a border of 2 is 104 pixels wide.
    // The rounding below is inset by the same 2 pixels and so cuts the picture's own corners, not
    // those of the border.
    if (borderSize)
        out = transparentBorderImage(out, borderSize);
    return roundedCornerImage(out, int(cornerRadius), int(borderSize));
}

QImage roundedCornerImage(const QImage& image, int cornerSize, int borderSize)
{
    if (image.isNull())
        return QImage();
    // The result keeps the full size of the input; whatever falls outside the clip path remains
    // transparent canvas.
    QImage out = canvas(image.size());
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(borderSize, borderSize, image.width() - 2.0 * borderSize, image.height() - 2.0 * borderSize);
    QPainterPath path;
    if (cornerSize == 0)
        path.addRect(r);
    else
        path.addRoundedRect(r, cornerSize, cornerSize);
    // The clip has to be set before drawing, as it affects only later paint operations.
    p.setClipPath(path);
    p.drawImage(0, 0, imageWithAlpha(image));
    return out;
}

QImage newBorderMask(unsigned borderSize, QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    QPainter p(&mask);
    p.fillRect(QRect(int(borderSize), int(borderSize), size.width() - 2 * int(borderSize),
                     size.height() - 2 * int(borderSize)),
               Qt::white);
    return mask;
}

QImage transparentBorderImage(const QImage& image, unsigned borderSize)
{
    if (image.isNull())
        return QImage();
    const int b = int(borderSize);
    // The picture keeps its size and the canvas grows by the border on every side: 100x80 with a
    // border of 5 gives 110x90.
    const QSize size(image.width() + 2 * b, image.height() + 2 * b);
    QImage out = canvas(size);
    {
        QPainter p(&out);
        p.drawImage(b, b, imageWithAlpha(image));
        // The mask's black frame becomes transparent.
        const QImage mask = newBorderMask(borderSize, size);
        QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
        // DestinationIn keeps what is already on the canvas in proportion to the alpha of what is
        // drawn next, so the picture must be painted before the mask.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return out;
}

bool hasAlpha(const QImage& image)
{
    // Tells whether the pixel format has an alpha channel, not whether any pixel is actually
    // transparent.
    return image.hasAlphaChannel();
}

QImage imageWithAlpha(const QImage& image)
{
    if (image.isNull() || hasAlpha(image))
        return image;
    return argb(image);
}

QImage rotateImage(const QImage& image, int orientation)
{
    // Checked before the null test, so a wrong orientation throws even for a null picture.
    if (orientation < 0 || orientation > 7)
        throw std::logic_error("Invalid image orientation");
    if (image.isNull())
        return QImage();
    QImage src = argb(image);
    // The mirrored orientations are flipped first and turned afterwards; the other order would
    // give a different result for the quarter turns. Only 5 flips top to bottom, while 4, 6 and 7
    // flip left to right.
    if (orientation >= 4)
        src = src.mirrored(orientation != 5, orientation == 5);
    // Indexed by orientation; positive angles turn clockwise because y points down. Orientation 3
    // turns by 90, so a 40x30 picture becomes 30x40, and orientation 7 does the same after its
    // flip.
    static const double degrees[] = {0, 180, -90, 90, 0, 0, -90, 90};
    const double angle = degrees[orientation];
    if (angle == 0)
        return src;
    return src.transformed(QTransform().rotate(angle));
}

QImage leftRotatedImage(const QImage& image)
{
    return image.isNull() ? QImage() : argb(image).transformed(QTransform().rotate(-90));
}

QImage rightRotatedImage(const QImage& image)
{
    return image.isNull() ? QImage() : argb(image).transformed(QTransform().rotate(90));
}

QImage addImageReflection(const QImage& image, double fraction)
{
    if (image.isNull())
        return QImage();
    // A fraction of 0.25 on a picture 100 pixels high gives 25 mirrored rows and a result 125
    // high.
    const int r = int(fraction * image.height());
    if (r <= 0)
        return image;
    QImage out = canvas(QSize(image.width(), image.height() + r));
    QPainter p(&out);
    p.drawImage(0, 0, image);
    // The reflection: the bottom rows mirrored, fading from half opacity at
    // the picture's edge to nothing.
    QImage reflection = argb(image).mirrored(false, true).copy(0, 0, image.width(), r);
    {
        QPainter rp(&reflection);
        QLinearGradient fade(0, 0, 0, r);
        fade.setColorAt(0, QColor(0, 0, 0, 128));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        // Only the alpha of the gradient counts in this mode: it scales the opacity of the
        // mirrored rows and leaves their colours alone.
        rp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        rp.fillRect(reflection.rect(), fade);
    }
    p.drawImage(0, image.height(), reflection);
    return out;
}

int boxBlurKernelSize(double amount)
{
    // An amount of 0.2 gives 10, raised to 11; 1 gives 50, raised to 51; 0 gives 1, a window of a
    // single pixel. The size must be odd so that the window has a pixel at its centre.
    int size = (amount < 0 || amount > 1) ? 25 : int(amount * 50);
    if (size % 2 == 0)
        size += 1;
    return size;
}

QImage boxblurImageWithBlur(const QImage& image, double amount)
{
    if (image.isNull())
        return QImage();
    const int k = boxBlurKernelSize(amount);
    // As k is odd, the window from -half to half holds exactly k samples, which makes the division
    // by k below a true average.
    const int half = k / 2;
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    QImage tmp(w, h, QImage::Format_ARGB32);
    // One pass along each direction, edges extended.
    auto pass = [&](const QImage& in, QImage& out, bool horizontal) {
        const int len = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) {
                // Positions beyond either end repeat the edge pixel, so the window always has k
                // samples and the borders do not darken.
                i = std::clamp(i, 0, len - 1);
                return horizontal ? in.pixel(i, line) : in.pixel(line, i);
            };
            for (int i = 0; i < len; ++i) {
                int sa = 0, sr = 0, sg = 0, sb = 0;
                // The window is summed anew for every pixel, so the time taken grows with the
                // kernel size as well as with the picture.
                for (int j = -half; j <= half; ++j) {
                    const QRgb c = at(i + j);
                    sa += qAlpha(c); sr += qRed(c); sg += qGreen(c); sb += qBlue(c);
                }
                const QRgb v = qRgba(sr / k, sg / k, sb / k, sa / k);
                if (horizontal)
                    out.setPixel(i, line, v);
                else
                    out.setPixel(line, i, v);
            }
        }
    };
    // Blurring the rows and then the columns of that result averages over a k by k square with 2k
    // reads per pixel instead of k times k. The second pass must read tmp, not src.
    pass(src, tmp, true);
    QImage out(w, h, QImage::Format_ARGB32);
    pass(tmp, out, false);
    // Read back without alpha.
    return out.convertToFormat(QImage::Format_RGB32);
}

QImage imageWithSize(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    // The picture is stretched over the whole canvas without regard to its proportions.
    QImage out = canvas(size);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), image);
    return out;
}

Image stretchImage(const QString& name, const platform::ui::EdgeInsets& capInsets)
{
    if (name.isEmpty())
        return Image();
    const Image image = ImageNamed::imageNamed(name);
    if (image.isNull())
        return Image();
    return image.resizable(capInsets);
}

Image imageNamed(const QString& name, bool retina)
{
    const Image image = ImageNamed::imageNamed(name);
    if (image.isNull() || screenScale() >= 2 || !retina)
        return image;
    const QImage& px = image.pixels();
    // The pixels are halved while the scale is kept, so the size in points halves too. An odd
    // pixel count rounds down, 41 to 20.
    return Image(resizedImage(px, QSize(px.width() / 2, px.height() / 2), 3), image.scale());
}

Image resizableImage(const Image& image)
{
    if (image.isNull())
        return Image();
    const Size s = image.size();
    // Leaves a single point in the middle to stretch: a 60x40 picture gets insets of 19.5 at top
    // and bottom and 29.5 at the sides.
    return image.resizable(platform::ui::EdgeInsets((s.height - 1) / 2, (s.width - 1) / 2, (s.height - 1) / 2,
                                                    (s.width - 1) / 2));
}

Image imageWithImage(const Image& image, Size size)
{
    if (image.isNull())
        return Image();
    // This path keeps the picture's own scale, whereas a redrawn one takes the scale of the
    // screen.
    if (image.size() == size)
        return Image(image.pixels().copy(), image.scale());
    const double scale = screenScale();
    // Points become whole pixels: at scale 2 a width of 10.4 gives 20.8, rounded to 21.
    const QSize px(int(std::round(size.width * scale)), int(std::round(size.height * scale)));
    if (px.isEmpty())
        return Image();
    QImage out = canvas(px);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), px), image.pixels());
    // Painting ends before the canvas is handed over, because copying a QImage that is still being
    // painted on makes a deep copy.
    p.end();
    return Image(out, scale);
}

Image imageByZooming(const Image& image, double factor)
{
    const Size s = image.size();
    return imageWithImage(image, Size(s.width * factor, s.height * factor));
}

Image imageByRotateDegrees(const Image& image, double degrees, Size canvasSize)
{
    if (image.isNull())
        return Image();
    const Size s = image.size();
    const double radians = degrees * M_PI / 180;
    // Only a canvas with both sides zero is worked out here: 100x50 turned by 90 degrees needs
    // 50x100. With one side zero the pixel size is empty and the answer is null.
    if (canvasSize.width == 0 && canvasSize.height == 0) {
        const platform::ui::Rect turned =
            platform::ui::applyTransform(platform::ui::Rect(0, 0, s.width, s.height), platform::ui::makeRotation(radians));
        canvasSize = turned.size;
    }
    const double scale = screenScale();
    const QSize px(int(std::round(canvasSize.width * scale)), int(std::round(canvasSize.height * scale)));
    if (px.isEmpty())
        return Image();
    QImage out = canvas(px);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Painter transforms act on the drawing in reverse order of these calls: the rectangle,
    // centred on the origin, is rotated, then moved to the middle of the canvas, then scaled from
    // points to pixels. Rotating before the move would turn it about the canvas corner.
    p.scale(scale, scale);
    p.translate(canvasSize.width / 2, canvasSize.height / 2);
    p.rotate(degrees);
    // Drawn upright (not mirrored) into the canvas-sized rectangle.
    p.drawImage(QRectF(-canvasSize.width / 2, -canvasSize.height / 2, canvasSize.width, canvasSize.height),
                image.pixels());
    p.end();
    return Image(out, scale);
}

Image imageByRotateRadians(const Image& image, double radians, Size canvasSize)
{
    return imageByRotateDegrees(image, radians * 180 / M_PI, canvasSize);
}

Image imageWithColor(const QColor& color, Size size)
{
    const double scale = screenScale();
    const QSize px(int(std::round(size.width * scale)), int(std::round(size.height * scale)));
    if (px.isEmpty())
        return Image();
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(color.isValid() ? color : QColor(Qt::transparent));
    return Image(out, scale);
}

Image resizableImageWithColor(const QColor& color)
{
    // For a picture of one point the insets come out as (1 - 1) / 2 = 0, so the whole area
    // stretches.
    return resizableImage(imageWithColor(color, Size(1, 1)));
}

Image screenshot()
{
    auto* screen = platform::ui::Screen::mainScreen();
    if (!screen)
        return Image();
    const double scale = screen->scale();
    // The scale used for rendering is also attached to the result, so that its pixels are read
    // back at the same density.
    return Image(screen->render(scale), scale);
}

} // namespace ImageAdditions
