#include "platform/ui/ImageParts.h"

#include <QPainter>

namespace platform::ui {

void drawImagePart(QPainter& painter, const Image& image, const Rect& source, const Rect& dest)
{
    if (image.isNull() || source.isEmpty() || dest.isEmpty())
        return;
    const double s = image.scale();
    const QRectF pixels = QRectF(source.x() * s, source.y() * s, source.width() * s, source.height() * s)
                              .intersected(QRectF(image.pixels().rect()));
    if (pixels.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(dest.toQt(), image.pixels(), pixels);
    painter.restore();
}

void drawImagePartFlipped(QPainter& painter, const Image& image, const Rect& source, const Rect& dest,
                          double flipHeight)
{
    // Flipping the context and drawing a bitmap flips the picture twice:
    // it stays upright, and only its place is mirrored.
    drawImagePart(painter, image, source, Rect(dest.x(), flipHeight - dest.maxY(), dest.width(), dest.height()));
}

} // namespace platform::ui
