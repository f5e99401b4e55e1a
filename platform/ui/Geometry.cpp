/*
 * Computes rectangle and transform geometry on plain values, with no shared state. Rectangle code
 * mostly goes through CGRectStandardize, so that a negative size means the same area as its
 * positive form. Both transform families use row vectors, so the product A·B applies A first; the
 * modifying functions therefore build their own operation and pass it as the first argument of
 * Concat. The displayed-geometry functions join the two families: they reduce the layer's 3D
 * transform to its 2D part, put the view's transform after it, and bound the transformed corners.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <ostream>

// ---- Points, sizes and rectangles ----

bool CGPointEqualToPoint(CGPoint a, CGPoint b) {
    return a == b;
}
bool CGSizeEqualToSize(CGSize a, CGSize b) {
    return a == b;
}
bool CGRectEqualToRect(CGRect a, CGRect b) {
    return a == b;
}

CGRect CGRectStandardize(CGRect r) {
    // The origin has to move while the width is still negative: x 10 with width -4 becomes x 6
    // with width 4. Flipping the sign first would push the origin to 14.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) {
    return CGRectStandardize(r).origin.x;
}
CGFloat CGRectGetMinY(CGRect r) {
    return CGRectStandardize(r).origin.y;
}
// Needs no standardising, because half of a signed width leads to the same centre: x 10 with width
// -4 gives 8, and so does x 6 with width 4.
CGFloat CGRectGetMidX(CGRect r) {
    return r.origin.x + r.size.width / 2;
}
CGFloat CGRectGetMidY(CGRect r) {
    return r.origin.y + r.size.height / 2;
}
CGFloat CGRectGetMaxX(CGRect r) {
    return CGRectGetMinX(r) + CGRectGetWidth(r);
}
CGFloat CGRectGetMaxY(CGRect r) {
    return CGRectGetMinY(r) + CGRectGetHeight(r);
}
CGFloat CGRectGetWidth(CGRect r) {
    return std::fabs(r.size.width);
}
CGFloat CGRectGetHeight(CGRect r) {
    return std::fabs(r.size.height);
}

// Compares with exactly zero, so a negative size still counts as having area.
bool CGRectIsEmpty(CGRect r) {
    return r.size.width == 0 || r.size.height == 0;
}

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    const CGRect s = CGRectStandardize(r);
    return p.x >= s.origin.x && p.x < s.origin.x + s.size.width && p.y >= s.origin.y &&
           p.y < s.origin.y + s.size.height;
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    return CGRectGetMinX(a) < CGRectGetMaxX(b) && CGRectGetMinX(b) < CGRectGetMaxX(a) &&
           CGRectGetMinY(a) < CGRectGetMaxY(b) && CGRectGetMinY(b) < CGRectGetMaxY(a);
}

// An empty rectangle still takes part with its position: the union of {0, 0, 0, 0} and {10, 10, 5,
// 5} is {0, 0, 15, 15}.
CGRect CGRectUnion(CGRect a, CGRect b) {
    const CGFloat minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    const CGFloat minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    const CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    const CGFloat maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    CGRect s = CGRectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    CGRect s = CGRectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    // The size loses twice the inset because both sides move in: x 0 with width 10 and dx 2 gives
    // x 2 with width 6.
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    return s;
}

// ---- 2D affine transforms ----

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty) {
    return {a, b, c, d, tx, ty};
}

// The point (1, 0) goes to (cos, sin), so a quarter turn takes it to (0, 1), which is downward on
// screen.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    const CGFloat c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
    return {sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat dx, CGFloat dy) {
    return {1, 0, 0, 1, dx, dy};
}

// In row-vector form [x y 1]·M1·M2, which applies t1 first.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    // The last row sends t1's translation through t2's linear part before adding t2's own. A move
    // by 10 followed by a scale of 2 gives tx 20, while the scale followed by the move gives tx
    // 10.
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

// The offset is measured in t's inner coordinates: translating a scale of 2 by 10 yields tx 20,
// not 10.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat dx, CGFloat dy) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(dx, dy), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    const CGFloat det = t.a * t.d - t.b * t.c;
    // A singular or non-finite determinant would fill the result with infinities or NaN, so t
    // comes back unchanged; a caller that must tell the cases apart has to test the determinant
    // itself. For a scale of 2 with tx 10, det is 4 and the inverse has a 0.5 and tx -5, which
    // takes 10 back to 0.
    if (det == 0 || !std::isfinite(det)) return t;
    return {t.d / det,
            -t.b / det,
            -t.c / det,
            t.a / det,
            (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}

// The comparison is exact, with no tolerance: a rotation by a computed full turn can fail it
// through rounding in the sine.
bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    return t == CGAffineTransformIdentity;
}

bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
    return t1 == t2;
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size is a difference between points, so tx and ty play no part. The result can be negative: a
// half turn makes width 10 about -10.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

namespace {
// The bounding box of four points.
CGRect boundsOf(const CGPoint (&p)[4]) {
    // Starts from the first point rather than from zero, which would wrongly stretch the box to
    // the origin.
    CGFloat minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const CGPoint& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
} // namespace

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    const CGRect s = CGRectStandardize(r);
    const CGFloat x0 = s.origin.x, y0 = s.origin.y;
    const CGFloat x1 = x0 + s.size.width, y1 = y0 + s.size.height;
    // All four corners are needed, since after a rotation any of them may be the extreme one. A
    // quarter turn of {0, 0, 10, 20} gives about {-20, 0, 20, 10}.
    const CGPoint corners[4] = {
        CGPointApplyAffineTransform({x0, y0}, t), CGPointApplyAffineTransform({x1, y0}, t),
        CGPointApplyAffineTransform({x0, y1}, t), CGPointApplyAffineTransform({x1, y1}, t)};
    return boundsOf(corners);
}

// ---- 3D transforms ----

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    // A default CATransform3D is already the identity, so only the translation row has to be
    // written.
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

// Rodrigues' rotation R = cos·I + sin·[u]× + (1 − cos)·u·uᵀ acts on column vectors; with row
// vectors the matrix is its transpose.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    const CGFloat len = std::sqrt(x * x + y * y + z * z);
    // Without this test a zero axis would be divided by its own zero length and turn the matrix
    // into NaN.
    if (len == 0 || !std::isfinite(len)) return CATransform3DIdentity;
    x /= len;
    y /= len;
    z /= len;
    const CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    CATransform3D t;
    // For the axis (0, 0, 1) these entries reduce to m11 = c, m12 = s, m21 = -s and m22 = c, the
    // same layout as the 2D rotation.
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

namespace {
// The sixteen entries in row-major (declaration) order.
using Entries = std::array<CGFloat, 16>;
// The bit casts need equal sizes and rely on the fields being declared row by row: index i * 4 + j
// is row i, column j, so m41 is entry 12.
static_assert(sizeof(CATransform3D) == sizeof(Entries), "CATransform3D is sixteen doubles");
Entries entries(const CATransform3D& t) {
    return std::bit_cast<Entries>(t);
}
} // namespace

CATransform3D CATransform3DConcat(CATransform3D a, CATransform3D b) {
    const Entries A = entries(a), B = entries(b);
    // Must start at zero, because the loops add four products into each entry.
    Entries R{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                R[i * 4 + j] += A[i * 4 + k] * B[k * 4 + j];
    return std::bit_cast<CATransform3D>(R);
}

CATransform3D CATransform3DTranslate(CATransform3D t, CGFloat tx, CGFloat ty, CGFloat tz) {
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(CATransform3D t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(CATransform3D t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

bool CATransform3DIsIdentity(CATransform3D t) {
    return t == CATransform3DIdentity;
}

bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b) {
    return a == b;
}

CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t) {
    CATransform3D r;
    r.m11 = t.a;
    r.m12 = t.b;
    r.m21 = t.c;
    r.m22 = t.d;
    r.m41 = t.tx;
    r.m42 = t.ty;
    return r;
}

// Drops the z and perspective entries, so a 2D transform survives the trip to 3D and back, but a
// general 3D one does not.
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t) {
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

CAPoint3D CATransform3DApplyToPoint(CATransform3D t, CGFloat x, CGFloat y, CGFloat z) {
    CAPoint3D p{x * t.m11 + y * t.m21 + z * t.m31 + t.m41,
                x * t.m12 + y * t.m22 + z * t.m32 + t.m42,
                x * t.m13 + y * t.m23 + z * t.m33 + t.m43};
    const CGFloat w = x * t.m14 + y * t.m24 + z * t.m34 + t.m44;
    // A w of 0 would divide by zero, so the point is then left undivided. With m34 = -0.002 in an
    // otherwise identity matrix, a point at x 80, z 100 has w 0.8 and ends at x 100.
    if (w != 1 && w != 0) {
        p.x /= w;
        p.y /= w;
        p.z /= w;
    }
    return p;
}

// Unlike CATransform3DApplyToPoint, this never divides by w.
CGPoint CATransform3DProjectPoint(CATransform3D t, CGPoint p) {
    return CGPointApplyAffineTransform(p, CATransform3DGetAffineTransform(t));
}

// ---- Displayed geometry of a view ----

CGAffineTransform displayedTransform(CGAffineTransform viewTransform,
                                     CATransform3D layerTransform) {
    return CGAffineTransformConcat(CATransform3DGetAffineTransform(layerTransform), viewTransform);
}

CGRect displayedBoundingBox(CGRect frameAsSet, CGAffineTransform viewTransform,
                            CATransform3D layerTransform) {
    const CGRect frame = CGRectStandardize(frameAsSet);
    const CGFloat halfW = frame.size.width / 2, halfH = frame.size.height / 2;
    // Around the centre, then back to the parent's coordinates.
    const CGAffineTransform t = CGAffineTransformConcat(
        displayedTransform(viewTransform, layerTransform),
        CGAffineTransformMakeTranslation(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    // The rectangle is centred on the origin so that the transforms turn and scale it about the
    // view's centre; the final translation in t then puts it in place. A frame {0, 0, 10, 20}
    // under a quarter turn has its centre at (5, 10) and gives about {-5, 5, 20, 10}.
    return CGRectApplyAffineTransform(CGRectMake(-halfW, -halfH, 2 * halfW, 2 * halfH), t);
}

// ---- Printing ----

std::ostream& operator<<(std::ostream& os, const CGPoint& p) {
    return os << "{" << p.x << ", " << p.y << "}";
}

std::ostream& operator<<(std::ostream& os, const CGSize& s) {
    return os << "{" << s.width << ", " << s.height << "}";
}

std::ostream& operator<<(std::ostream& os, const CGRect& r) {
    return os << "{" << r.origin << ", " << r.size << "}";
}

std::ostream& operator<<(std::ostream& os, const CGAffineTransform& t) {
    return os << "[" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", "
              << t.ty << "]";
}

std::ostream& operator<<(std::ostream& os, const CATransform3D& t) {
    const Entries m = entries(t);
    os << "[";
    // A semicolon separates the rows and a comma the entries within a row.
    for (int i = 0; i < 16; ++i)
        os << (i == 0 ? "" : (i % 4 == 0 ? "; " : ", ")) << m[i];
    return os << "]";
}

std::ostream& operator<<(std::ostream& os, const CAPoint3D& p) {
    return os << "{" << p.x << ", " << p.y << ", " << p.z << "}";
}
