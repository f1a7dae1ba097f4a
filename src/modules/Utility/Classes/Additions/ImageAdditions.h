#pragma once
// Drawing operations on pictures. Each answers a new picture and leaves its
// argument unchanged; a null picture in gives a null picture out.
//
// Bitmap family: plain QImage pixels. Orientations are 0 up, 1 down, 2 left,
// 3 right, 4 up-mirrored, 5 down-mirrored, 6 left-mirrored, 7 right-mirrored;
// interpolation qualities 0 default, 1 none, 2 low, 3 high, 4 medium (1 is
// nearest-neighbour, the others smooth). Content modes 1 fit and 2 fill.
//
// Drawing family: platform images with a scale, drawn at the main screen's scale.
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <QColor>
#include <QImage>

namespace ImageAdditions {

// --- bitmap family ---
QImage transformWidthHeight(const QImage& image, double width, double height);
QImage croppedImage(const QImage& image, const QRect& rect);
QImage resizedImage(const QImage& image, QSize size, int quality, int orientation = 0);
// Throws std::invalid_argument for a mode other than 1 or 2.
QImage resizedImageWithContentMode(const QImage& image, int contentMode, QSize bounds, int quality);
QImage thumbnailImage(const QImage& image, int thumbnailSize, unsigned borderSize, unsigned cornerRadius,
                      int quality);
QImage roundedCornerImage(const QImage& image, int cornerSize, int borderSize);
QImage transparentBorderImage(const QImage& image, unsigned borderSize);
bool hasAlpha(const QImage& image);
QImage imageWithAlpha(const QImage& image);
// An 8-bit grey mask: black, with the rectangle inset by `borderSize` white.
QImage newBorderMask(unsigned borderSize, QSize size);
// Redraws the picture so that the orientation becomes up. Throws
// std::logic_error for an orientation outside 0-7.
QImage rotateImage(const QImage& image, int orientation);
QImage leftRotatedImage(const QImage& image);
QImage rightRotatedImage(const QImage& image);
// The picture with a fading reflection of `fraction` of its height below it;
// a zero-height reflection answers the picture itself.
QImage addImageReflection(const QImage& image, double fraction);
// The box-blur kernel size for an amount: 25 outside 0-1, else amount x 50 made odd.
int boxBlurKernelSize(double amount);
QImage boxblurImageWithBlur(const QImage& image, double amount);
QImage imageWithSize(const QImage& image, QSize size);

// --- named pictures ---
// Null for an empty name or one the lookup does not find.
platform::ui::Image stretchImage(const QString& name, const platform::ui::EdgeInsets& capInsets);
// Halved on screens of scale below 2 when `retina` is set.
platform::ui::Image imageNamed(const QString& name, bool retina);

// --- drawing family ---
platform::ui::Image resizableImage(const platform::ui::Image& image);
// The same size answers a copy without drawing.
platform::ui::Image imageWithImage(const platform::ui::Image& image, platform::ui::Size size);
platform::ui::Image imageByZooming(const platform::ui::Image& image, double factor);
// Turned about its centre; a zero canvas is the bounding box of the turned picture.
platform::ui::Image imageByRotateDegrees(const platform::ui::Image& image, double degrees,
                                         platform::ui::Size canvas = platform::ui::Size());
platform::ui::Image imageByRotateRadians(const platform::ui::Image& image, double radians,
                                         platform::ui::Size canvas = platform::ui::Size());
// Clear for an invalid colour.
platform::ui::Image imageWithColor(const QColor& color, platform::ui::Size size);
platform::ui::Image resizableImageWithColor(const QColor& color);
// Everything shown on the main screen.
platform::ui::Image screenshot();

} // namespace ImageAdditions
