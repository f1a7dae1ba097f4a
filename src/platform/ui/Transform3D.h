#pragma once
// A 4 x 4 transform of 3-D points for layers, in row-vector form: a point
// (x, y, z, 1) times the matrix gives (X, Y, Z, W) and the drawn point is
// (X / W, Y / W). Perspective lives in m34 (-1 / eye distance). Composition
// with `concat(a, b)` applies a first, then b.
#include "platform/ui/Geometry.h"

#include <QTransform>

#include <array>

namespace platform::ui {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

class Transform3D {
public:
    Transform3D();  // identity

    static Transform3D identity() { return Transform3D(); }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Rotation by `angle` radians about the axis (x, y, z); a zero axis gives identity.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    static Transform3D concat(const Transform3D& first, const Transform3D& then);

    // The transform with the operation applied before it (so that
    // `t.rotated(...)` turns points first and then applies t).
    Transform3D translated(double tx, double ty, double tz) const;
    Transform3D scaled(double sx, double sy, double sz) const;
    Transform3D rotated(double angle, double x, double y, double z) const;

    // Element access, 1-based as written in matrix notation (m34 = at(3, 4)).
    double at(int row, int column) const { return m[row - 1][column - 1]; }
    void set(int row, int column, double value) { m[row - 1][column - 1] = value; }

    bool isIdentity() const;
    // The point after the transform and the perspective divide (z keeps its
    // divided value too).
    Point3 map(const Point3& p) const;
    Point map(Point p) const;
    // The W of a point in the plane z = 0 (positive in front of the eye).
    double w(Point p) const;
    // The same mapping for points of the plane z = 0, as a projective 2-D
    // transform QPainter can draw with (z of the result is dropped).
    QTransform toProjective2D() const;

    friend bool operator==(const Transform3D& a, const Transform3D& b) { return a.m == b.m; }

private:
    std::array<std::array<double, 4>, 4> m;
};

} // namespace platform::ui
