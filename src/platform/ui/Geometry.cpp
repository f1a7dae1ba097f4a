/*
 * Does the kit's rectangle arithmetic, builds and applies transforms, and converts geometry to and
 * from text. A null rectangle, marked by an infinite origin, means no area at all and differs from
 * an empty one, which still has a place. Sizes may be negative; the min and max accessors hide
 * this, so the other operations work from them or from standardized().
 */
#include "platform/ui/Geometry.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform::ui {

Rect Rect::null()
{
    const double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}

bool Rect::isNull() const
{
    return std::isinf(origin.x) || std::isinf(origin.y);
}

// With a negative size the origin is the far edge: x 10 and width -4 give minX 6 and maxX 10.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

bool Rect::isEmpty() const
{
    // A negative size is not empty; only a zero one or a null rectangle is.
    return isNull() || size.width == 0 || size.height == 0;
}

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    return Rect(minX(), minY(), width(), height());
}

bool Rect::contains(Point p) const
{
    if (isEmpty())
        return false;
    // The right and bottom edges are outside, so a point on the border between two adjoining
    // rectangles belongs to just one of them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const
{
    if (isNull() || r.isNull())
        return false;
    // Here the far edges count as inside, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const
{
    return !intersected(r).isNull();
}

Rect Rect::intersected(const Rect& r) const
{
    if (isNull() || r.isNull())
        return null();
    const double x1 = std::max(minX(), r.minX());
    const double y1 = std::max(minY(), r.minY());
    const double x2 = std::min(maxX(), r.maxX());
    const double y2 = std::min(maxY(), r.maxY());
    // Strictly less, so rectangles that only share an edge meet in one of zero width or height,
    // and intersects() is true for them: x 0 to 10 and 10 to 20 give x 10, width 0.
    if (x2 < x1 || y2 < y1)
        return null();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::united(const Rect& r) const
{
    // Null adds nothing to a union, which makes it the right start for collecting one. An empty
    // rectangle does stretch the result to its place.
    if (isNull())
        return r.standardized();
    if (r.isNull())
        return standardized();
    const double x1 = std::min(minX(), r.minX());
    const double y1 = std::min(minY(), r.minY());
    const double x2 = std::max(maxX(), r.maxX());
    const double y2 = std::max(maxY(), r.maxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect s = standardized();
    Rect out(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    // Insets that eat more than the whole size give null: width 10 inset by 6 would be -2. Inset
    // by 5 it is 0 and stays a placed, empty rectangle.
    if (out.size.width < 0 || out.size.height < 0)
        return null();
    return out;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::inset(const EdgeInsets& e) const
{
    Rect s = standardized();
    // Unlike insetBy, the size is not checked: width 10 with 8 off both sides comes back as -6.
    return Rect(s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right,
                s.size.height - e.top - e.bottom);
}

Rect Rect::integral() const
{
    if (isNull())
        return *this;
    // Rounds outwards so the result covers the original: 0.4 to 2.2 becomes 0 to 3.
    const double x1 = std::floor(minX());
    const double y1 = std::floor(minY());
    const double x2 = std::ceil(maxX());
    const double y2 = std::ceil(maxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Transform makeRotation(double radians)
{
    Transform t;
    t.rotateRadians(radians);
    return t;
}

Transform makeScale(double sx, double sy)
{
    return Transform::fromScale(sx, sy);
}

Transform makeTranslation(double tx, double ty)
{
    return Transform::fromTranslate(tx, ty);
}

Rect applyTransform(const Rect& r, const Transform& t)
{
    if (r.isNull())
        return r;
    // mapRect returns the upright box around the mapped corners, so a quarter turn makes 10 by 20
    // into 20 by 10, and other angles give a box larger than the turned shape.
    return Rect(t.mapRect(r.standardized().toQt()));
}

QString toString(const Rect& r)
{
    return QStringLiteral("{%1, %2}").arg(toString(r.origin), toString(r.size));
}

QString toString(Point p)
{
    // arg() writes a double with six significant digits, so 1234.5678 becomes 1234.57.
    return QStringLiteral("{%1, %2}").arg(p.x).arg(p.y);
}

QString toString(Size s)
{
    return QStringLiteral("{%1, %2}").arg(s.width).arg(s.height);
}

namespace {
// The numbers of a text form, in order; empty unless exactly `count` are there.
std::vector<double> numbersOf(const QString& text, int count)
{
    // Only the numbers are matched; braces, commas and spaces are passed over, so "{{1, 2}, {3,
    // 4}}" and "1 2 3 4" read alike.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    std::vector<double> out;
    auto it = number.globalMatch(text);
    while (it.hasNext())
        out.push_back(it.next().captured(0).toDouble());
    // A partial list is never returned, so callers can index up to count once they know it is not
    // empty. On a wrong count they fall back to a default value.
    if (int(out.size()) != count)
        out.clear();
    return out;
}
} // namespace

Rect rectFromString(const QString& text)
{
    const auto n = numbersOf(text, 4);
    return n.empty() ? Rect() : Rect(n[0], n[1], n[2], n[3]);
}

Point pointFromString(const QString& text)
{
    const auto n = numbersOf(text, 2);
    return n.empty() ? Point() : Point(n[0], n[1]);
}

Size sizeFromString(const QString& text)
{
    const auto n = numbersOf(text, 2);
    return n.empty() ? Size() : Size(n[0], n[1]);
}

} // namespace platform::ui
