// Points, sizes, rectangles and transforms with the phone's names and conventions.
//
// These are plain value types in the global scope, as the phone's C functions are. Screen
// coordinates grow rightward in x and downward in y, so a positive rotation turns clockwise.
//
// 2D transforms map (x, y) to (a·x + c·y + tx, b·x + d·y + ty). 3D transforms use row vectors: a
// point (x, y, z, 1) is multiplied by the matrix from the left. The "modify" functions
// (CGAffineTransformRotate, CATransform3DScale, ...) apply their own operation FIRST and the given
// transform after it, and Concat(a, b) means a, then b.
//
// Display is without perspective: the position at which a point of a layer appears is the x and y
// of the transformed point, whatever the perspective entries (m14, m24, m34) say.
//
// A value-initialised transform (`CGAffineTransform{}`, `CATransform3D{}`) is the identity, so a
// struct holding one starts untransformed.
#pragma once

#include "platform/runtime/Encoding.h"

#include <iosfwd>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const CATransform3D&) const = default;
};

// A point in space, the result of applying a 3D transform.
struct CAPoint3D {
    CGFloat x = 0, y = 0, z = 0;
    bool operator==(const CAPoint3D&) const = default;
};

inline constexpr CGPoint CGPointZero{0, 0};
inline constexpr CGSize CGSizeZero{0, 0};
inline constexpr CGRect CGRectZero{{0, 0}, {0, 0}};
inline constexpr CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};
inline constexpr CATransform3D CATransform3DIdentity{};

// ---- Points, sizes and rectangles ----

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return {x, y};
}
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) {
    return {width, height};
}
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectEqualToRect(CGRect a, CGRect b);

// The same rectangle with a non-negative width and height: a negative width means the rectangle
// spans from x + width to x (likewise for the height).
CGRect CGRectStandardize(CGRect r);

// Edges and centre of the standardised rectangle.
CGFloat CGRectGetMinX(CGRect r);
CGFloat CGRectGetMidX(CGRect r);
CGFloat CGRectGetMaxX(CGRect r);
CGFloat CGRectGetMinY(CGRect r);
CGFloat CGRectGetMidY(CGRect r);
CGFloat CGRectGetMaxY(CGRect r);
// Absolute width and height.
CGFloat CGRectGetWidth(CGRect r);
CGFloat CGRectGetHeight(CGRect r);

// True when the rectangle has no area.
bool CGRectIsEmpty(CGRect r);
// Whether p lies in the standardised rectangle; the min edges are inside, the max edges outside.
bool CGRectContainsPoint(CGRect r, CGPoint p);
// Whether the two standardised rectangles overlap with positive area (touching edges do not).
bool CGRectIntersectsRect(CGRect a, CGRect b);
// The smallest standardised rectangle that holds both.
CGRect CGRectUnion(CGRect a, CGRect b);
// The standardised rectangle moved by (dx, dy), or shrunk by dx on the left and right and dy on
// the top and bottom (negative values grow it).
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy);
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy);

// ---- 2D affine transforms ----

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat dx, CGFloat dy);
// t1, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// The operation first, then t: the result maps p to t(op(p)).
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat dx, CGFloat dy);
// The inverse, or t itself when t is singular (as the phone does).
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
// The bounding box of the transformed corners of the rectangle.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);

// ---- 3D transforms ----

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
// Rotation by angle about the axis (x, y, z), which is normalised; a zero axis gives identity.
// About (1, 0, 0) it maps (x, y, z) to (x, y·cos − z·sin, y·sin + z·cos); about (0, 0, 1) it
// equals CGAffineTransformMakeRotation.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// a, then b.
CATransform3D CATransform3DConcat(CATransform3D a, CATransform3D b);
// The operation first, then t.
CATransform3D CATransform3DTranslate(CATransform3D t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(CATransform3D t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(CATransform3D t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
bool CATransform3DIsIdentity(CATransform3D t);
bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b);
// The 3D form of a 2D transform, and the 2D part of a 3D one: (m11, m12, m21, m22, m41, m42).
// The 2D part is exactly how a point of the layer's plane (z = 0) is displayed.
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t);
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t);
// (x, y, z, 1) times t, divided by the resulting w when that is neither 1 nor 0.
CAPoint3D CATransform3DApplyToPoint(CATransform3D t, CGFloat x, CGFloat y, CGFloat z);
// Where a point of the layer's plane is displayed: x and y of the transformed point, without
// perspective.
CGPoint CATransform3DProjectPoint(CATransform3D t, CGPoint p);

// ---- Displayed geometry of a view ----

// The transform that takes a point of a view's own space (relative to its centre) to where it is
// displayed, relative to the same centre in the parent: the layer's 3D transform first (shown
// without perspective), then the view's 2D transform. On the phone one of the two is the other
// made 3D, so at most one is in effect; when both are set here, the layer's is the inner one, as a
// layer's content sits inside the view that owns it.
CGAffineTransform displayedTransform(CGAffineTransform viewTransform, CATransform3D layerTransform);

// The axis-aligned bounding rectangle, in the parent's coordinates, of a view whose untransformed
// frame is frameAsSet (which may have a negative width or height) after both transforms are
// applied about its centre as displayedTransform says.
CGRect displayedBoundingBox(CGRect frameAsSet, CGAffineTransform viewTransform,
                            CATransform3D layerTransform);

// ---- Printing (also what a failing test shows) ----

std::ostream& operator<<(std::ostream& os, const CGPoint& p);
std::ostream& operator<<(std::ostream& os, const CGSize& s);
std::ostream& operator<<(std::ostream& os, const CGRect& r);
std::ostream& operator<<(std::ostream& os, const CGAffineTransform& t);
std::ostream& operator<<(std::ostream& os, const CATransform3D& t);
std::ostream& operator<<(std::ostream& os, const CAPoint3D& p);

// ---- Type encodings for the object runtime ----

namespace rt {
template <> struct TypeEncoding<CGPoint> { static constexpr const char* value = "{CGPoint=dd}"; };
template <> struct TypeEncoding<CGSize> { static constexpr const char* value = "{CGSize=dd}"; };
template <> struct TypeEncoding<CGRect> {
    static constexpr const char* value = "{CGRect={CGPoint=dd}{CGSize=dd}}";
};
template <> struct TypeEncoding<CGAffineTransform> {
    static constexpr const char* value = "{CGAffineTransform=dddddd}";
};
template <> struct TypeEncoding<CATransform3D> {
    static constexpr const char* value = "{CATransform3D=dddddddddddddddd}";
};
} // namespace rt
