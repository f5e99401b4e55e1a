/*
 * Checks the 2D and 3D transform functions, the rectangle helpers, the displayed bounding box of a
 * transformed layer, and the type encodings and stream output of the geometry types. Expected
 * values are mostly written out as literals or plain trigonometry, so a wrong matrix entry or a
 * swapped order of operations shows up as a wrong number. Mapping checks run through one table: 2D
 * and 3D transforms are wrapped as functions from 3D point to 3D point, then applied to a sample
 * point and compared. The tests share only constants and small helpers, keep no state between them
 * and can run in any order.
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Absolute tolerance for results that pass through sines, cosines or divisions. The values
// compared are at most a few hundred, where rounding in a double is many orders of magnitude
// smaller than this, while a real mistake is far larger.
constexpr double kEps = 1e-9;
constexpr double kPi = std::numbers::pi;

// Compares origin and size as stored, without standardising either rectangle: {10, 20, -4, 6} and
// {6, 20, 4, 6} cover the same area but fail here. The checks are non-fatal, so one call reports
// each field that differs.
void expectNear(CGRect actual, CGRect expected, double eps = kEps) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.size.width, expected.size.width, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.size.height, expected.size.height, eps) << actual << " vs " << expected;
}

// Both arrays must list the entries in the same order, because they are compared by index. The
// failure text prints both whole transforms, since the index itself is not shown.
void expectNear(CGAffineTransform actual, CGAffineTransform expected) {
    const double a[] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const double e[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], e[i], kEps) << actual << " vs " << expected;
}

// 2D functions take part in the 3D table with z passed through unchanged.
std::function<CAPoint3D(CAPoint3D)> flat(CGAffineTransform t) {
    // The transform is captured by value because the returned function outlives the parameter it
    // was built from.
    return [t](CAPoint3D p) {
        const CGPoint q = CGPointApplyAffineTransform({p.x, p.y}, t);
        return CAPoint3D{q.x, q.y, p.z};
    };
}
// Uses the full 4x4 mapping, including the division by w, unlike the projection row of the table,
// which calls a different function.
std::function<CAPoint3D(CAPoint3D)> space(CATransform3D t) {
    return [t](CAPoint3D p) { return CATransform3DApplyToPoint(t, p.x, p.y, p.z); };
}

// One table row, filled by position: label, mapping, input, expected result. The label appears
// only in failure messages.
struct MappingCase {
    std::string name;
    std::function<CAPoint3D(CAPoint3D)> map;
    CAPoint3D in, expected;
};

} // namespace

// Every transform function maps a sample point where its formula says. The composed rows show the
// order: the modifying functions apply their own operation first, Concat applies its first
// argument first.
TEST(Geometry, TransformsMapPointsAsTheirFormulasSay) {
    const double t = 0.3, c = std::cos(t), s = std::sin(t);
    // Six different primes, so two swapped entries change the result. (1, 2) maps to x = 2·1 + 5·2
    // + 11 = 23 and y = 3·1 + 7·2 + 13 = 30. The determinant 2·7 - 3·5 = -1 is not zero, so the
    // invert row can take (23, 30) back to (1, 2).
    const CGAffineTransform general = CGAffineTransformMake(2, 3, 5, 7, 11, 13);
    // R and T are chosen so that order shows on the point (1, 0). Rotating first gives (0, 1),
    // then (10, 1); translating first gives (11, 0), then (0, 11).
    const CGAffineTransform R = CGAffineTransformMakeRotation(kPi / 2);
    const CGAffineTransform T = CGAffineTransformMakeTranslation(10, 0);
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -1.0 / 500;

    // Expected points come from arithmetic on the inputs and on c and s, not from the functions
    // under test. A new row should keep to that, or it would only compare the code with itself.
    const MappingCase cases[] = {
        {"affine general", flat(general), {1, 2, 0}, {2 + 10 + 11, 3 + 14 + 13, 0}},
        {"affine invert", flat(CGAffineTransformInvert(general)), {23, 30, 0}, {1, 2, 0}},
        {"affine rotation",
         flat(CGAffineTransformMakeRotation(t)),
         {1, 2, 0},
         {c - 2 * s, s + 2 * c, 0}},
        // A quarter turn takes the rightward axis downward: clockwise on a y-down screen.
        {"affine quarter turn", flat(R), {1, 0, 0}, {0, 1, 0}},
        {"affine scale", flat(CGAffineTransformMakeScale(2, -3)), {1, 1, 0}, {2, -3, 0}},
        {"affine translation",
         flat(CGAffineTransformMakeTranslation(5, -2)),
         {1, 1, 0},
         {6, -1, 0}},
        {"Rotate(T): rotate, then translate",
         flat(CGAffineTransformRotate(T, kPi / 2)),
         {1, 0, 0},
         {10, 1, 0}},
        {"Translate(R): translate, then rotate",
         flat(CGAffineTransformTranslate(R, 10, 0)),
         {1, 0, 0},
         {0, 11, 0}},
        {"Scale(T): scale, then translate",
         flat(CGAffineTransformScale(T, 2, 3)),
         {1, 1, 0},
         {12, 3, 0}},
        {"Concat(R, T)", flat(CGAffineTransformConcat(R, T)), {1, 0, 0}, {10, 1, 0}},
        {"Concat(T, R)", flat(CGAffineTransformConcat(T, R)), {1, 0, 0}, {0, 11, 0}},
        {"affine made 3D",
         space(CATransform3DMakeAffineTransform(general)),
         {1, 2, 5},
         {23, 30, 5}},
        {"3D translation", space(CATransform3DMakeTranslation(1, 2, 3)), {1, 1, 1}, {2, 3, 4}},
        {"3D scale", space(CATransform3DMakeScale(2, 3, 4)), {1, 1, 1}, {2, 3, 4}},
        {"3D rotation about x",
         space(CATransform3DMakeRotation(t, 1, 0, 0)),
         {1, 2, 3},
         {1, 2 * c - 3 * s, 2 * s + 3 * c}},
        {"3D rotation about y",
         space(CATransform3DMakeRotation(t, 0, 1, 0)),
         {1, 2, 3},
         {c + 3 * s, 2, -s + 3 * c}},
        {"3D rotation about unnormalised z",
         space(CATransform3DMakeRotation(t, 0, 0, 5)),
         {1, 2, 3},
         {c - 2 * s, s + 2 * c, 3}},
        // A third of a turn about the diagonal permutes the axes: x to y, y to z, z to x.
        {"3D rotation about the diagonal",
         space(CATransform3DMakeRotation(2 * kPi / 3, 1, 1, 1)),
         {1, 2, 3},
         {3, 1, 2}},
        {"3D rotation about a zero axis",
         space(CATransform3DMakeRotation(t, 0, 0, 0)),
         {1, 2, 3},
         {1, 2, 3}},
        {"Translate(S): translate, then scale",
         space(CATransform3DTranslate(CATransform3DMakeScale(2, 2, 2), 1, 0, 0)),
         {1, 1, 1},
         {4, 2, 2}},
        {"Scale(T): scale, then translate",
         space(CATransform3DScale(CATransform3DMakeTranslation(1, 0, 0), 2, 2, 2)),
         {1, 1, 1},
         {3, 2, 2}},
        {"Rotate(T): rotate, then translate",
         space(CATransform3DRotate(CATransform3DMakeTranslation(0, 0, 10), kPi / 2, 1, 0, 0)),
         {0, 1, 0},
         {0, 0, 11}},
        {"3D Concat(S, T)",
         space(CATransform3DConcat(CATransform3DMakeScale(2, 2, 2),
                                   CATransform3DMakeTranslation(1, 0, 0))),
         {1, 1, 1},
         {3, 2, 2}},
        {"3D Concat(T, S)",
         space(CATransform3DConcat(CATransform3DMakeTranslation(1, 0, 0),
                                   CATransform3DMakeScale(2, 2, 2))),
         {1, 1, 1},
         {4, 2, 2}},
        // w = 1 + z·m34 = 0.8, and every coordinate is divided by it.
        {"3D perspective divides by w", space(perspective), {10, 20, 100}, {12.5, 25, 125}},
        // The display of a point of the plane ignores perspective and keeps x and y.
        {"projection without perspective",
         [&](CAPoint3D p) {
             // The perspective is applied after the tilt, so it sees the depth the tilt creates.
             // For (10, 20) that depth is 20·sin 0.3 ≈ 5.91 and w ≈ 0.988; dividing by it would
             // give x ≈ 10.12, so the expected x of exactly 10 shows that no division takes place.
             const CATransform3D tilted =
                 CATransform3DConcat(CATransform3DMakeRotation(t, 1, 0, 0), perspective);
             const CGPoint q = CATransform3DProjectPoint(tilted, {p.x, p.y});
             // The projection yields only x and y. The zero fills the third coordinate so that the
             // row fits the shared point comparison.
             return CAPoint3D{q.x, q.y, 0};
         },
         {10, 20, 0},
         {10, 20 * c, 0}},
    };
    // The checks do not stop the loop, so a single run reports every failing row.
    for (const MappingCase& k : cases) {
        const CAPoint3D got = k.map(k.in);
        EXPECT_NEAR(got.x, k.expected.x, kEps) << k.name << ": " << got;
        EXPECT_NEAR(got.y, k.expected.y, kEps) << k.name << ": " << got;
        EXPECT_NEAR(got.z, k.expected.z, kEps) << k.name << ": " << got;
    }
}

TEST(Geometry, ConstructorsFillTheNamedEntries) {
    const double t = 0.7, c = std::cos(t), s = std::sin(t);
    // Exact comparison is possible because the entries should be the very values std::cos and
    // std::sin return for the same angle, with no further arithmetic. It also fixes the sign
    // layout: b is s and c is -s.
    EXPECT_EQ(CGAffineTransformMakeRotation(t), (CGAffineTransform{c, s, -s, c, 0, 0}));
    EXPECT_EQ(CGAffineTransformMakeScale(2, 3), (CGAffineTransform{2, 0, 0, 3, 0, 0}));
    EXPECT_EQ(CGAffineTransformMakeTranslation(4, 5), (CGAffineTransform{1, 0, 0, 1, 4, 5}));
    // About z the 3D rotation is the 2D one; Get/MakeAffineTransform go back and forth.
    expectNear(CATransform3DGetAffineTransform(CATransform3DMakeRotation(t, 0, 0, 1)),
               CGAffineTransformMakeRotation(t));
    // The round trip must be exact, since the six entries only move into the 4x4 matrix and back
    // out.
    const CGAffineTransform g{2, 3, 5, 7, 11, 13};
    EXPECT_EQ(CATransform3DGetAffineTransform(CATransform3DMakeAffineTransform(g)), g);

    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformIdentity));
    // An empty initialiser has to give the identity, not a matrix of zeros. Code that declares a
    // transform without values relies on this.
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransform{}));
    // A difference of 0.0001 in one entry must count, which limits how tolerant the identity test
    // may be.
    EXPECT_FALSE(CGAffineTransformIsIdentity(CGAffineTransformMakeScale(1, 1.0001)));
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3D{}));
    // The cosine of 0 is exactly 1 and the sine exactly 0, so a rotation by nothing gives the
    // identity without rounding error.
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3DMakeRotation(0, 1, 0, 0)));
    EXPECT_FALSE(CATransform3DIsIdentity(CATransform3DMakeTranslation(0, 0, 1)));
    EXPECT_TRUE(CATransform3DEqualToTransform(CATransform3DMakeScale(2, 2, 2),
                                              CATransform3DScale(CATransform3DIdentity, 2, 2, 2)));
}

TEST(Geometry, CompositionOrderMattersAndRotateAppliesItsRotationFirst) {
    const CGAffineTransform R = CGAffineTransformMakeRotation(kPi / 3);
    const CGAffineTransform T = CGAffineTransformMakeTranslation(7, -4);
    const CGAffineTransform rotateThenTranslate = CGAffineTransformConcat(R, T);
    const CGAffineTransform translateThenRotate = CGAffineTransformConcat(T, R);
    // The two products share their rotation part and differ in translation. Rotating first leaves
    // it at (7, -4); translating first turns it to about (6.96, 4.06).
    EXPECT_FALSE(CGAffineTransformEqualToTransform(rotateThenTranslate, translateThenRotate));
    expectNear(CGAffineTransformRotate(T, kPi / 3), rotateThenTranslate);
    expectNear(CGAffineTransformTranslate(R, 7, -4), translateThenRotate);

    // Invert undoes a composite and leaves a singular transform as it was.
    const CGAffineTransform m = CGAffineTransformScale(rotateThenTranslate, 2, 0.5);
    expectNear(CGAffineTransformConcat(m, CGAffineTransformInvert(m)), CGAffineTransformIdentity);
    // The determinant is 1·4 - 2·2 = 0, so no inverse exists. The input comes back unchanged, and
    // a caller cannot tell from the result alone that inversion failed.
    const CGAffineTransform singular{1, 2, 2, 4, 3, 3};
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
}

TEST(Geometry, StandardizeNormalisesNegativeSizesAndAccessorsUseIt) {
    struct Case {
        CGRect in, standard;
    };
    // A negative size moves the origin back by that amount and becomes positive: x 10 with width
    // -4 becomes x 6 with width 4. The axes are handled separately, and a zero width stays zero,
    // as in the last row.
    const Case cases[] = {
        {CGRectMake(10, 20, 4, 6), CGRectMake(10, 20, 4, 6)},
        {CGRectMake(10, 20, -4, 6), CGRectMake(6, 20, 4, 6)},
        {CGRectMake(10, 20, 4, -6), CGRectMake(10, 14, 4, 6)},
        {CGRectMake(10, 20, -4, -6), CGRectMake(6, 14, 4, 6)},
        {CGRectMake(-1, -1, 0, -2), CGRectMake(-1, -3, 0, 2)},
    };
    for (const Case& k : cases) {
        const CGRect s = CGRectStandardize(k.in);
        EXPECT_EQ(s, k.standard) << k.in;
        // The accessors receive the raw rectangle, not the standardised one, so this shows that
        // they normalise by themselves. Width and height therefore come back non-negative even
        // when the stored size is negative.
        EXPECT_EQ(CGRectGetMinX(k.in), k.standard.origin.x) << k.in;
        EXPECT_EQ(CGRectGetMaxX(k.in), k.standard.origin.x + k.standard.size.width) << k.in;
        EXPECT_EQ(CGRectGetMidX(k.in), k.standard.origin.x + k.standard.size.width / 2) << k.in;
        EXPECT_EQ(CGRectGetMinY(k.in), k.standard.origin.y) << k.in;
        EXPECT_EQ(CGRectGetMaxY(k.in), k.standard.origin.y + k.standard.size.height) << k.in;
        EXPECT_EQ(CGRectGetMidY(k.in), k.standard.origin.y + k.standard.size.height / 2) << k.in;
        EXPECT_EQ(CGRectGetWidth(k.in), k.standard.size.width) << k.in;
        EXPECT_EQ(CGRectGetHeight(k.in), k.standard.size.height) << k.in;
    }

    // Containment is half-open on the standardised rectangle.
    const CGRect flipped = CGRectMake(10, 20, -4, -6); // spans x 6..10, y 14..20
    // The minimum corner belongs to the rectangle. The points (10, 15) and (7, 20) below each sit
    // on one maximum edge while the other coordinate is inside, so each tests a single edge.
    EXPECT_TRUE(CGRectContainsPoint(flipped, {6, 14}));
    EXPECT_TRUE(CGRectContainsPoint(flipped, {9.9, 19.9}));
    EXPECT_FALSE(CGRectContainsPoint(flipped, {10, 15}));
    EXPECT_FALSE(CGRectContainsPoint(flipped, {7, 20}));
    EXPECT_FALSE(CGRectContainsPoint(flipped, {11, 21}));
    // An empty rectangle contains no point, not even its own origin, because 0 is not less than
    // the maximum edge 0.
    EXPECT_FALSE(CGRectContainsPoint(CGRectZero, {0, 0}));

    // The two rectangles share only the square x 9..10, y 19..20.
    EXPECT_TRUE(CGRectIntersectsRect(flipped, CGRectMake(9, 19, 5, 5)));
    EXPECT_FALSE(CGRectIntersectsRect(flipped, CGRectMake(10, 14, 5, 5))); // touching edge only
    EXPECT_EQ(CGRectUnion(flipped, CGRectMake(0, 0, 1, 1)), CGRectMake(0, 0, 10, 20));
    // The inset is taken on each side of the standardised rectangle: the origin goes from (6, 14)
    // to (7, 16), and the size loses twice the inset, from 4 by 6 to 2 by 2.
    EXPECT_EQ(CGRectInset(flipped, 1, 2), CGRectMake(7, 16, 2, 2));
    EXPECT_EQ(CGRectOffset(flipped, 1, -1), CGRectMake(7, 13, 4, 6));
}

// The displayed box is checked against corners turned by hand about the centre.
TEST(Geometry, DisplayedBoundingBoxMatchesCornersTransformedIndependently) {
    const double th = 0.4, c = std::cos(th), s = std::sin(th);
    const double cx = 140, cy = 220, halfW = 40, halfH = 20; // frame (100, 200, 80, 40)
    // Start values far outside any corner of this frame, so the first corner replaces all four.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            // Offsets are measured from the centre, because the transform turns the layer about
            // its middle and not about the origin of its parent. The scaled corners lie at (±60,
            // ±10).
            const double x = sx * halfW * 1.5, y = sy * halfH * 0.5; // scaled, then rotated
            const double px = cx + x * c - y * s, py = cy + x * s + y * c;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    const CGAffineTransform rotatedScaled =
        CGAffineTransformRotate(CGAffineTransformMakeScale(1.5, 0.5), th);
    // Rotate(scale, θ) rotates first, so the scale acts on rotated axes: not the box above.
    const CGAffineTransform scaledRotated =
        CGAffineTransformScale(CGAffineTransformMakeRotation(th), 1.5, 0.5);
    // The half extents are 60c + 10s ≈ 59.16 and 60s + 10c ≈ 32.58, so the box spans roughly x
    // 80.84..199.16 and y 187.42..252.58.
    const CGRect expected = CGRectMake(minX, minY, maxX - minX, maxY - minY);
    expectNear(
        displayedBoundingBox(CGRectMake(100, 200, 80, 40), scaledRotated, CATransform3DIdentity),
        expected);
    // The same area written with a negative size, starting from the opposite corner, must give the
    // same box.
    expectNear(
        displayedBoundingBox(CGRectMake(180, 240, -80, -40), scaledRotated, CATransform3DIdentity),
        expected);
    // Guards the order of scale and rotation. Rotating first gives a half width of 1.5·(40c + 20s)
    // ≈ 66.95 instead of 59.16.
    EXPECT_NE(
        displayedBoundingBox(CGRectMake(100, 200, 80, 40), rotatedScaled, CATransform3DIdentity),
        displayedBoundingBox(CGRectMake(100, 200, 80, 40), scaledRotated, CATransform3DIdentity));

    // A layer tilted back about x by 60° keeps its width and shows half its height, centred.
    const CATransform3D tilt = CATransform3DMakeRotation(kPi / 3, 1, 0, 0);
    // The centre is at y = 20 + 25 = 45, and the half height shrinks to 25·cos 60° = 12.5, so the
    // box runs from 32.5 to 57.5.
    expectNear(displayedBoundingBox(CGRectMake(10, 20, 100, 50), CGAffineTransformIdentity, tilt),
               CGRectMake(10, 45 - 12.5, 100, 25));
    // With perspective the display is the same: no perspective is shown.
    CATransform3D tiltPerspective = tilt;
    tiltPerspective.m34 = -1.0 / 300;
    expectNear(displayedBoundingBox(CGRectMake(10, 20, 100, 50), CGAffineTransformIdentity,
                                    tiltPerspective),
               CGRectMake(10, 32.5, 100, 25));

    // Both set: the layer's transform acts first (doubling the width), then the view's quarter turn
    // makes that width the height.
    expectNear(displayedBoundingBox(CGRectMake(0, 0, 100, 50),
                                    CGAffineTransformMakeRotation(kPi / 2),
                                    CATransform3DMakeScale(2, 1, 1)),
               CGRectMake(50 - 25, 25 - 100, 50, 200));
}

TEST(Geometry, EncodingsAndPrinting) {
    // In these strings d stands for a double, and braces hold a struct's name and its fields in
    // order. The string comparison looks at characters; comparing the pointers would not test the
    // text.
    EXPECT_STREQ(rt::encodingOf<CGPoint>(), "{CGPoint=dd}");
    EXPECT_STREQ(rt::encodingOf<CGSize>(), "{CGSize=dd}");
    // The const and the reference leave no trace in the encoding, and the nested structs are
    // spelled out in full.
    EXPECT_STREQ(rt::encodingOf<const CGRect&>(), "{CGRect={CGPoint=dd}{CGSize=dd}}");
    EXPECT_STREQ(rt::encodingOf<CGAffineTransform>(), "{CGAffineTransform=dddddd}");
    EXPECT_STREQ(rt::encodingOf<CATransform3D>(), "{CATransform3D=dddddddddddddddd}");
    // The return type comes first, then @ and : for the receiver and selector that each
    // Objective-C method takes, then the declared arguments. The extra parentheses keep the commas
    // of the template arguments from splitting the macro call.
    EXPECT_EQ((rt::signatureEncoding<CGRect, CGPoint, double>()),
              "{CGRect={CGPoint=dd}{CGSize=dd}}@:{CGPoint=dd}d");

    std::ostringstream os;
    // Fixes the printed form that failure messages in these tests use: a rectangle as nested
    // origin and size, an affine transform as its six entries in the order a, b, c, d, tx, ty.
    os << CGRectMake(1, 2, 3, 4) << " " << CGAffineTransformMakeScale(2, 3);
    EXPECT_EQ(os.str(), "{{1, 2}, {3, 4}} [2, 0, 0, 3, 0, 0]");
}
