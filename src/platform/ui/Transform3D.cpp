/*
 * Builds and composes the matrices for layers and maps points through them. The factories start
 * from the identity and overwrite the cells they need; translated, scaled and rotated put a
 * factory's matrix in front of this one through concat. Both forms of map divide by W, whereas
 * toProjective2D leaves that division to QTransform.
 */
#include "platform/ui/Transform3D.h"

#include <cmath>

namespace platform::ui {

Transform3D::Transform3D()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz)
{
    Transform3D t;
    // With row vectors the offset sits in the bottom row, which map adds unscaled.
    t.m[3][0] = tx;
    t.m[3][1] = ty;
    t.m[3][2] = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz)
{
    Transform3D t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    Transform3D t;
    if (len == 0)
        return t;
    // The formula below needs a unit axis, so (0, 0, 2) becomes (0, 0, 1). A quarter turn about it
    // takes (1, 0, 0) to (0, 1, 0).
    x /= len;
    y /= len;
    z /= len;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    t.m[0][0] = x * x * k + c;
    t.m[0][1] = x * y * k + z * s;
    t.m[0][2] = x * z * k - y * s;
    t.m[1][0] = x * y * k - z * s;
    t.m[1][1] = y * y * k + c;
    t.m[1][2] = y * z * k + x * s;
    t.m[2][0] = x * z * k + y * s;
    t.m[2][1] = y * z * k - x * s;
    t.m[2][2] = z * z * k + c;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& a, const Transform3D& b)
{
    Transform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Transform3D Transform3D::translated(double tx, double ty, double tz) const
{
    return concat(makeTranslation(tx, ty, tz), *this);
}

Transform3D Transform3D::scaled(double sx, double sy, double sz) const
{
    return concat(makeScale(sx, sy, sz), *this);
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const
{
    return concat(makeRotation(angle, x, y, z), *this);
}

bool Transform3D::isIdentity() const
{
    // The comparison is exact, so a matrix with rounding residue does not count as identity.
    return *this == Transform3D();
}

Point3 Transform3D::map(const Point3& p) const
{
    const double X = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    const double Y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    const double Z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    const double W = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    // A point with W = 0 has no finite image; its undivided coordinates are returned.
    if (W == 0)
        return {X, Y, Z};
    return {X / W, Y / W, Z / W};
}

Point Transform3D::map(Point p) const
{
    const Point3 r = map(Point3{p.x, p.y, 0});
    return {r.x, r.y};
}

double Transform3D::w(Point p) const
{
    return p.x * m[0][3] + p.y * m[1][3] + m[3][3];
}

QTransform Transform3D::toProjective2D() const
{
    // Row and column 3 drop out because z is 0 going in and unused coming out. Column 4 becomes
    // QTransform's projective column, which keeps the perspective.
    return QTransform(m[0][0], m[0][1], m[0][3],
                      m[1][0], m[1][1], m[1][3],
                      m[3][0], m[3][1], m[3][3]);
}

} // namespace platform::ui
