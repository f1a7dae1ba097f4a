#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ScaledImageCache.h"
#include "platform/ui/ViewInternals.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace platform::ui {

namespace {
struct Cache {
    std::mutex mutex;
    std::unordered_map<QString, Image> images;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Splits "name@2x.png" into ("name", 2, ".png"); "name" gets the ".png" extension.
void splitName(const QString& name, QString& base, double& scale, QString& ext)
{
    QString n = name;
    const int slash = n.lastIndexOf(QLatin1Char('/'));
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        ext = n.mid(dot);
        n = n.left(dot);
    } else {
        ext = QStringLiteral(".png");
    }
    scale = 1.0;
    if (n.endsWith(QLatin1String("@2x"))) {
        scale = 2.0;
        n.chop(3);
    }
    base = n;
}
} // namespace

Image::Image(const QImage& pixels, double scale)
{
    auto data = std::make_shared<Data>();
    data->pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    data->scale = scale > 0 ? scale : 1.0;
    d = data;
}

Image Image::fromFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage pixels = reader.read();
    if (pixels.isNull())
        return Image();
    QString base;
    double scale;
    QString ext;
    splitName(QFileInfo(path).fileName(), base, scale, ext);
    return Image(pixels, scale);
}

Image Image::fromData(const QByteArray& data, double scale)
{
    QImage pixels;
    if (!pixels.loadFromData(data))
        return Image();
    return Image(pixels, scale);
}

namespace {
std::mutex g_lookupMutex;
std::shared_ptr<const std::function<Image(const QString&)>> g_lookup;
} // namespace

void Image::setNamedLookup(std::function<Image(const QString&)> lookup)
{
    std::lock_guard lock(g_lookupMutex);
    g_lookup = lookup ? std::make_shared<const std::function<Image(const QString&)>>(std::move(lookup)) : nullptr;
}

Image Image::named(const QString& name)
{
    std::shared_ptr<const std::function<Image(const QString&)>> lookup;
    {
        std::lock_guard lock(g_lookupMutex);
        lookup = g_lookup;
    }
    return lookup ? (*lookup)(name) : platformNamed(name);
}

Image Image::platformNamed(const QString& name)
{
    if (name.isEmpty())
        return Image();
    Cache& c = cache();
    QString base;
    double scale;
    QString ext;
    splitName(name, base, scale, ext);
    const double preferred = platform::Device::current().facts().screenScale;
    // "icon" and "icon.png" are one image (per screen scale).
    const QString key = base + (scale >= 2 ? QStringLiteral("@2x") : QString()) + ext
        + (preferred >= 2 ? QStringLiteral("|2") : QStringLiteral("|1"));
    {
        std::lock_guard lock(c.mutex);
        auto it = c.images.find(key);
        if (it != c.images.end())
            return it->second;
    }
    const QString root = platform::Bundle::main().resourcePath();
    const QString plain = QDir(root).filePath(base + ext);
    const QString doubled = QDir(root).filePath(base + QStringLiteral("@2x") + ext);
    QStringList candidates;
    if (scale >= 2 || preferred >= 2)
        candidates << doubled << plain;
    else
        candidates << plain << doubled;
    Image image;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        image = fromFile(path);
        if (!image.isNull())
            break;
    }
    if (image.isNull())
        return image;
    auto data = std::make_shared<Data>(*image.d);
    data->name = name;
    image.d = data;
    std::lock_guard lock(c.mutex);
    c.images[key] = image;
    return image;
}

void Image::clearCache()
{
    {
        std::lock_guard lock(cache().mutex);
        cache().images.clear();
    }
    ScaledImageCache::shared().clear();
}

int Image::cachedCount()
{
    std::lock_guard lock(cache().mutex);
    return int(cache().images.size());
}

Size Image::size() const
{
    if (isNull())
        return Size();
    return Size(d->pixels.width() / d->scale, d->pixels.height() / d->scale);
}

const QImage& Image::pixels() const
{
    static const QImage none;
    return d ? d->pixels : none;
}

Image Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    if (isNull())
        return *this;
    const Size s = size();
    Image out;
    auto data = std::make_shared<Data>(*d);
    data->leftCap = leftCapWidth;
    data->topCap = topCapHeight;
    // A zero cap leaves that direction stretched as a whole.
    data->caps = EdgeInsets(topCapHeight, leftCapWidth, topCapHeight > 0 ? s.height - topCapHeight - 1 : 0,
                            leftCapWidth > 0 ? s.width - leftCapWidth - 1 : 0);
    out.d = data;
    return out;
}

Image Image::resizable(const EdgeInsets& capInsets) const
{
    if (isNull())
        return *this;
    Image out;
    auto data = std::make_shared<Data>(*d);
    data->caps = capInsets;
    data->leftCap = int(capInsets.left);
    data->topCap = int(capInsets.top);
    out.d = data;
    return out;
}

bool Image::isStretchable() const
{
    return d && !(d->caps == EdgeInsets());
}

std::optional<QRgb> Image::oneColour() const
{
    if (isNull())
        return std::nullopt;
    OneColourMemo& memo = d->oneColour;
    if (memo.state.load() == 0) {
        const QImage p = d->pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRgb first = reinterpret_cast<const QRgb*>(p.constScanLine(0))[0];
        bool same = true;
        for (int y = 0; same && y < p.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
            same = std::all_of(line, line + p.width(), [first](QRgb px) { return px == first; });
        }
        memo.colour.store(first);
        memo.state.store(same ? 1 : 2);
    }
    if (memo.state.load() != 1)
        return std::nullopt;
    return memo.colour.load();
}

PictureAlpha pictureAlpha(const QImage& pixels)
{
    // Kept by the pixels' key, which changes with any change of them; a
    // full memo starts again (a screen asks about the few pictures it moves under).
    static std::mutex mutex;
    static std::unordered_map<qint64, PictureAlpha> known;
    const qint64 key = pixels.cacheKey();
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.find(key); it != known.end())
            return it->second;
    }
    const QImage p = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = p.width();
    const int h = p.height();
    PictureAlpha facts;
    facts.opaque = !pixels.hasAlphaChannel();
    if (!facts.opaque) {
        facts.opaque = true;
        int reach = -1;
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const int a = qAlpha(line[x]);
                facts.opaque = facts.opaque && a == 255;
                if (a != 0)
                    reach = std::max(reach, std::min({x, y, w - 1 - x, h - 1 - y}));
            }
        }
        if ((reach + 1) * 3 < std::min(w, h))
            facts.edgeBand = reach + 1;
    }
    const std::lock_guard lock(mutex);
    if (known.size() >= 256)
        known.clear();
    known.emplace(key, facts);
    return facts;
}

namespace {
bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

// Where the nine slices of a picture with caps meet in the rectangle: the
// corners unscaled, squeezed proportionally when the rectangle is too small.
struct SliceEdges {
    double xs[4];  // in the picture (points)
    double ys[4];
    double xd[4];  // in the rectangle
    double yd[4];
};

// Moves an edge where two slices meet to the nearest whole device pixel
// (along one axis of a transform that neither turns nor shears).
double onWholeDevicePixel(double v, double scale, double translate)
{
    // Halves go up, whichever pixel the painter counts from.
    return (std::floor(v * scale + translate + 0.5 + 1e-6) - translate) / scale;
}

// The edges where slices meet (those of a cap and the part beside it), on
// whole device pixels: two slices meeting between pixels would each cover
// the pixel there in part, and blend onto it one after the other, so that
// what is below shows through as a thin line. The caps grow or shrink by
// less than a pixel for it; the outer edges stay where they are.
void onWholeDevicePixels(double (&d)[4], const double (&s)[4], double scale, double translate)
{
    // A cap of nothing leaves its edge on the outer one.
    if (s[1] > s[0])
        d[1] = std::clamp(onWholeDevicePixel(d[1], scale, translate), d[0], d[3]);
    if (s[3] > s[2])
        d[2] = std::clamp(onWholeDevicePixel(d[2], scale, translate), d[1], d[3]);
}

SliceEdges sliceEdges(const QImage& px, double sc, const EdgeInsets& c, const Rect& rect, const QTransform& device)
{
    const Rect r = rect.standardized();
    const double sw = px.width() / sc;
    const double sh = px.height() / sc;
    double left = c.left;
    double right = c.right;
    double top = c.top;
    double bottom = c.bottom;
    if (left + right > r.width() && left + right > 0) {
        const double k = r.width() / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > r.height() && top + bottom > 0) {
        const double k = r.height() / (top + bottom);
        top *= k;
        bottom *= k;
    }
    SliceEdges e{{0, c.left, sw - c.right, sw},
                 {0, c.top, sh - c.bottom, sh},
                 {r.minX(), r.minX() + left, r.maxX() - right, r.maxX()},
                 {r.minY(), r.minY() + top, r.maxY() - bottom, r.maxY()}};
    if (device.type() <= QTransform::TxScale && device.m11() != 0 && device.m22() != 0) {
        onWholeDevicePixels(e.xd, e.xs, device.m11(), device.dx());
        onWholeDevicePixels(e.yd, e.ys, device.m22(), device.dy());
    }
    return e;
}

// Draws the pixels stretched into the rectangle, or in nine slices (corners
// unscaled, edges stretched along, the middle both ways) when there are caps.
void drawScaling(QPainter& painter, const QImage& px, double sc, const EdgeInsets& c, const Rect& rect)
{
    if (c == EdgeInsets()) {
        painter.drawImage(rect.toQt(), px);
        return;
    }
    const SliceEdges e = sliceEdges(px, sc, c, rect, painter.deviceTransform());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF src(e.xs[col] * sc, e.ys[row] * sc, (e.xs[col + 1] - e.xs[col]) * sc,
                             (e.ys[row + 1] - e.ys[row]) * sc);
            const QRectF dst(e.xd[col], e.yd[row], e.xd[col + 1] - e.xd[col], e.yd[row + 1] - e.yd[row]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            painter.drawImage(dst, px, src);
        }
    }
}

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// A kept copy of a picture as the painter draws it into a rectangle, and the
// device pixel its top left pixel goes to.
struct FittedPixels {
    QImage pixels;
    QPoint corner;
    // Edges on whole device pixels: no pixel of the copy is partly covered.
    bool wholeEdges = true;
};

// The picture as the painter would draw it into the rectangle, drawn once
// into a copy at the same place within a device pixel and kept for the next
// drawings; none where it is drawn in place: turned, on a device of another
// pixel ratio, at its own size on whole pixels (a plain copy already), or
// the first time at a size. Nine slices meet on whole pixels of the copy as
// they do on the device's (see sliceEdges). Each device pixel of the copy gets
// what drawing in place would blend onto the device, so the copy blended
// there gives the very same pixels.
std::optional<FittedPixels> fittedPixels(QPainter& painter, const QImage& px, double sc, const EdgeInsets& caps,
                                         const Rect& rect)
{
    const QTransform m = painter.transform();
    if (m.type() > QTransform::TxScale || m.m11() <= 0 || m.m22() <= 0 || !painter.device()
        || painter.device()->devicePixelRatio() != 1.0)
        return std::nullopt;
    const QRectF r = rect.standardized().toQt();
    const QRectF device(m.map(r.topLeft()), m.map(r.bottomRight()));
    // The device pixel the copy starts at, and where the picture starts within it.
    const auto wholePart = [](double v) { return int(isWhole(v) ? std::lround(v) : std::floor(v)); };
    const auto fraction = [](double v) { return isWhole(v) ? 0.0 : v - std::floor(v); };
    const QPoint corner(wholePart(device.left()), wholePart(device.top()));
    const QPointF phase(fraction(device.left()), fraction(device.top()));
    const QSize size(int(std::ceil(phase.x() + device.width() - 1e-6)),
                     int(std::ceil(phase.y() + device.height() - 1e-6)));
    if (size.isEmpty() || size.width() > 4096 || size.height() > 4096)
        return std::nullopt;
    if (phase.isNull() && caps == EdgeInsets() && isWhole(device.width()) && isWhole(device.height())
        && size == px.size())
        return std::nullopt;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    const ScaledImageCache::Key key{px.cacheKey(), size, 1.0, caps, smooth, phase, QSizeF(device.size())};
    QImage pixels = ScaledImageCache::shared().fetch(key, [&] {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHints(painter.renderHints());
        p.setTransform(QTransform(m.m11(), 0, 0, m.m22(), phase.x(), phase.y()));
        drawScaling(p, px, sc, caps, Rect(0, 0, r.width(), r.height()));
        p.end();
        // An opaque copy is copied onto the device rather than blended.
        if (isOpaque(out))
            out = out.convertToFormat(QImage::Format_RGB32);
        return out;
    });
    if (pixels.isNull())
        return std::nullopt;
    const bool wholeEdges = phase.isNull() && isWhole(device.width()) && isWhole(device.height());
    return FittedPixels{pixels, corner, wholeEdges};
}

// Draws a kept copy onto its device pixels. Smooth sampling of pixels that
// are only moved by whole pixels samples each pixel as it is, so turning it
// off changes no pixel; it lets the raster engine copy or blend the rows
// directly instead of through its general span filler, which hands the rows
// of a large picture to worker threads and waits for them.
bool drawFitted(QPainter& painter, const FittedPixels& fitted)
{
    // Drawn half seen, an opaque copy, or the partly covered edge pixels of a
    // copy, would blend with other rounding than the picture drawn in place.
    if (painter.opacity() < 1.0 && (fitted.pixels.format() == QImage::Format_RGB32 || !fitted.wholeEdges))
        return false;
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(fitted.corner, fitted.pixels);
    return true;
}

// Where the pixels fall one to one on whole device pixels (only moved, not
// scaled), the top left corner in the painter's coordinates; null otherwise.
std::optional<QPointF> oneToOneCorner(const QPainter& painter, const QImage& px, const Rect& rect)
{
    const QTransform m = painter.transform();
    if (m.type() > QTransform::TxTranslate || !painter.device() || painter.device()->devicePixelRatio() != 1.0
        || px.devicePixelRatio() != 1.0)
        return std::nullopt;
    const QRectF r = rect.standardized().toQt();
    const QPointF corner = m.map(r.topLeft());
    if (!isWhole(corner.x()) || !isWhole(corner.y()) || std::abs(r.width() - px.width()) > 1e-6
        || std::abs(r.height() - px.height()) > 1e-6)
        return std::nullopt;
    return r.topLeft();
}

// Draws pixels that fall one to one on device pixels as a plain copy (see drawFitted).
bool drawOneToOne(QPainter& painter, const QImage& px, const Rect& rect)
{
    const std::optional<QPointF> corner = oneToOneCorner(painter, px, rect);
    if (!corner)
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(*corner, px);
    return true;
}
} // namespace

void Image::draw(QPainter& painter, const Rect& rect, double opacity) const
{
    if (isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    const bool caps = !(d->caps == EdgeInsets());
    bool drawn = !caps && drawOneToOne(painter, d->pixels, rect);
    if (!drawn) {
        const std::optional<FittedPixels> fitted = fittedPixels(painter, d->pixels, d->scale, d->caps, rect);
        drawn = fitted && drawFitted(painter, *fitted);
    }
    if (!drawn)
        drawScaling(painter, d->pixels, d->scale, d->caps, rect);
    painter.restore();
}

void Image::drawAtPoint(QPainter& painter, Point point) const
{
    draw(painter, Rect(point, size()));
}

QByteArray Image::pngData() const
{
    if (isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    d->pixels.save(&buffer, "PNG");
    return bytes;
}

QByteArray Image::jpegData(double quality) const
{
    if (isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    d->pixels.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", int(std::lround(quality * 100)));
    return bytes;
}

} // namespace platform::ui
