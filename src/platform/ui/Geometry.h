#pragma once
// Geometry in floating-point screen points: points, sizes, rectangles, edge
// insets and affine transforms. A rectangle's minimum edges are inclusive and
// its maximum edges exclusive; the null rectangle stands for "no rectangle"
// (the intersection of disjoint rectangles) and differs from an empty one.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace platform::ui {

struct Point {
    double x = 0;
    double y = 0;
    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    Point(const QPointF& p) : x(p.x()), y(p.y()) {}
    QPointF toQt() const { return {x, y}; }
    friend constexpr bool operator==(const Point&, const Point&) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    Size(const QSizeF& s) : width(s.width()), height(s.height()) {}
    QSizeF toQt() const { return {width, height}; }
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(const QRectF& r) : origin(r.x(), r.y()), size(r.width(), r.height()) {}

    static Rect null();
    static constexpr Rect zero() { return {}; }

    // Edges of the standardised rectangle (negative sizes are flipped).
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const;
    double height() const;
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    Point center() const { return {midX(), midY()}; }

    bool isNull() const;
    // Null, or without area.
    bool isEmpty() const;
    Rect standardized() const;
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // The common part; the null rectangle when the two do not meet.
    Rect intersected(const Rect& r) const;
    Rect united(const Rect& r) const;
    // Grows (negative) or shrinks (positive) by dx and dy on each side.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& e) const;
    // The smallest rectangle of whole points that contains this one.
    Rect integral() const;

    QRectF toQt() const { return {origin.x, origin.y, size.width, size.height}; }
    friend bool operator==(const Rect& a, const Rect& b)
    {
        return a.origin == b.origin && a.size == b.size;
    }
};

// Orientations of the interface, with the toolkit's numbers.
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

// Affine transforms of a view around its centre.
using Transform = QTransform;
Transform makeRotation(double radians);
Transform makeScale(double sx, double sy);
Transform makeTranslation(double tx, double ty);
Rect applyTransform(const Rect& r, const Transform& t);

// The text forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}"; reading a text
// that is not one gives zeros.
QString toString(const Rect& r);
QString toString(Point p);
QString toString(Size s);
Rect rectFromString(const QString& text);
Point pointFromString(const QString& text);
Size sizeFromString(const QString& text);

} // namespace platform::ui
