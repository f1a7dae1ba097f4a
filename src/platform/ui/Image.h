#pragma once
// Images: pixels with a scale (pixels per point) and, for stretchable
// images, cap insets that stay unscaled when the image is drawn larger
// (nine slices). Images by name come from the resources folder through one
// process-wide cache; a "@2x" file serves as the double-resolution variant,
// and on its own stands in for the plain file at half its pixel size. On a
// screen of scale 2 (the device's screen scale) the "@2x" file comes first.
#include "platform/ui/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace platform::ui {

class Image {
public:
    Image() = default;
    explicit Image(const QImage& pixels, double scale = 1.0);

    // From the resources folder; a null image when no file matches.
    // Goes through the installed lookup when there is one, else platformNamed().
    static Image named(const QString& name);
    // The resources folder's own lookup (with its cache and "@2x" fallback).
    static Image platformNamed(const QString& name);
    // Replaces every lookup by name in the process (an empty function restores
    // the platform's own); the replacement reaches the platform's lookup
    // through platformNamed().
    static void setNamedLookup(std::function<Image(const QString&)> lookup);
    static Image fromFile(const QString& path);
    static Image fromData(const QByteArray& data, double scale = 1.0);
    // Empties the cache of images by name (memory warnings).
    static void clearCache();
    static int cachedCount();

    bool isNull() const { return !d || d->pixels.isNull(); }
    explicit operator bool() const { return !isNull(); }
    // Size in points.
    Size size() const;
    double scale() const { return d ? d->scale : 1.0; }
    const QImage& pixels() const;
    QString name() const { return d ? d->name : QString(); }

    // Left cap and top cap; the right and bottom caps are the rest minus one point.
    Image stretchable(int leftCapWidth, int topCapHeight) const;
    Image resizable(const EdgeInsets& capInsets) const;
    EdgeInsets capInsets() const { return d ? d->caps : EdgeInsets(); }
    int leftCapWidth() const { return d ? d->leftCap : 0; }
    int topCapHeight() const { return d ? d->topCap : 0; }
    bool isStretchable() const;
    // The pixel value (premultiplied) every pixel has, when they all have
    // the same; none otherwise. Worked out on first use and kept.
    std::optional<QRgb> oneColour() const;

    // Draws the image into the rectangle: stretched, or in nine slices when it has caps.
    void draw(QPainter& painter, const Rect& rect, double opacity = 1.0) const;
    void drawAtPoint(QPainter& painter, Point point) const;

    QByteArray pngData() const;
    QByteArray jpegData(double quality) const;

    friend bool operator==(const Image& a, const Image& b) { return a.d == b.d; }

private:
    // Whether all pixels are the same, once known; copies of an image's data
    // share its pixels and so what is known of them.
    struct OneColourMemo {
        std::atomic<int> state{0}; // 0 not known yet, 1 one colour, 2 more than one
        std::atomic<QRgb> colour{0};
        OneColourMemo() = default;
        OneColourMemo(const OneColourMemo& other) : state(other.state.load()), colour(other.colour.load()) {}
        OneColourMemo& operator=(const OneColourMemo&) = delete;
    };
    struct Data {
        QImage pixels;
        double scale = 1.0;
        EdgeInsets caps;
        int leftCap = 0;
        int topCap = 0;
        QString name;
        mutable OneColourMemo oneColour;
    };
    std::shared_ptr<const Data> d;
};

} // namespace platform::ui
