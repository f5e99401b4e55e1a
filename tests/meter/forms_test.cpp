// The seven forms besides "bars": each is built with the real construction routine, given a level,
// run once (or tick after tick for blade) and compared with the geometry worked out here.
#include "lockscreen/ElementConstruction.h"
#include "lockscreen/ElementPlacement.h"
#include "lockscreen/LockScreenViews.h"
#include "meter/CheckPeak.h"
#include "meter/Elements.h"
#include "meter/Forms.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "tests/support/FormGeometry.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace ondaline;
using testsupport::expectRect;
using testsupport::expectTransform;
using testsupport::turnedGrownPushed;

namespace {

bool answerTrue(id, SEL) {
    return true;
}

// The companion package's class that reports its lock screen as active, and nothing else: the
// placement then sets the companion frames (with no companion view to add the elements to).
void enableCompanion(bool musicOnly) {
    Class cls = objc_allocateClassPair(NSObject::nativeClass(), "CVResources");
    class_addMethod(object_getClass(cls), rt::sel("lockScreenEnabled"), rt::imp(answerTrue), "B@:");
    objc_registerClassPair(cls);
    setElementsOnMusicControls(musicOnly);
}

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        loadPreferences();
        lockScreenViews.elementContainer = make<UIView>(UIScreen::mainScreen()->bounds());
    }
    static double W() { return screenWidth(); }
    static double H() { return screenHeight(); }
    static UIView* element(std::size_t i) { return elementViews[i].get(); }
    // One run of the form through the form table, as the visualizer's tick runs it: against the
    // screen, at the page offset, with the level the placement also reads.
    void run(Form form) { animateForm(form, {level, screenSize(), pageOffsetX0()}); }

    float& level = meteringRecorder.level;

    testsupport::TempRoot root;
};

} // namespace

TEST_F(Forms, FullScreenTopEdgeRisesElevenPointsPerUnitOfLevel) {
    struct Case {
        float m;
        double top; // the element's top edge
    };
    const Case cases[] = {
        {-105, 568 + 1155}, // silence: out of sight below the screen
        {55, 568 - 605},    // full scale
        {0, 568},
        // 11·m formed in single precision: 1.10000002384 below the bottom, not 1.10000001639.
        {0.1f, 568 - static_cast<double>(11 * 0.1f)},
    };
    buildForm(Form::fullScreen, nullptr);
    for (const auto& c : cases) {
        level = c.m;
        run(Form::fullScreen);
        expectRect(elementViews[0]->frame(), CGRectMake(0, c.top, W(), 2 * H()), 1e-10,
                   "m = " + std::to_string(c.m));
    }
}

TEST_F(Forms, FullScreenMovesToTheCompanionSecondPage) {
    enableCompanion(false);
    buildForm(Form::fullScreen, nullptr);
    level = 20;
    run(Form::fullScreen);
    expectRect(elementViews[0]->frame(), CGRectMake(W(), H() - 220, W(), 2 * H()), 1e-10, "page");
}

TEST_F(Forms, CirclesSwellApartAndMatchTheirCompanionMusicFrames) {
    enableCompanion(true);
    buildForm(Form::circles, nullptr);
    const std::int32_t c = circleSize;
    ASSERT_EQ(c, 22); // 320 / 14
    // m = 0: four circles of diameter c meeting at the centre; m = -10: 5·m + c < 0, every side
    // flips; m = 0.1: the side and radius are formed in single precision (22.5 exactly).
    for (float m : {0.0f, -10.0f, 0.1f, 7.0f}) {
        level = m;
        placeForm(Form::circles); // the music placement's frames for this level
        std::vector<CGRect> placed;
        for (std::size_t i = 0; i < 4; ++i)
            placed.push_back(element(i)->frame());
        run(Form::circles);

        const double s = static_cast<double>(5 * m + c), dm = m;
        const double r = static_cast<double>((c + 5 * m) / 2);
        const double cx = W() / 2, cy = H() / 2;
        const CGRect expected[4] = {
            CGRectMake(cx + dm, cy + dm, s, s),   // lower right
            CGRectMake(cx - dm, cy - dm, -s, -s), // upper left
            CGRectMake(cx - dm, cy + dm, -s, s),  // lower left
            CGRectMake(cx + dm, cy - dm, s, -s),  // upper right
        };
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string what =
                "m = " + std::to_string(m) + ", object" + std::to_string(i + 2);
            expectRect(element(i)->frame(), expected[i], 1e-10, what);
            expectRect(placed[i], expected[i], 1e-10, what + " placed");
            EXPECT_EQ(element(i)->layer()->cornerRadius(), r) << what;
        }
    }
}

TEST_F(Forms, CirclesShiftOneScreenWidthOnTheCompanionPage) {
    enableCompanion(false);
    buildForm(Form::circles, nullptr);
    level = 4;
    run(Form::circles);
    expectRect(elementViews[1]->frame(), CGRectMake(1.5 * W() - 4, H() / 2 - 4, -42, -42), 1e-10,
               "page");
}

TEST_F(Forms, ShifterAndLotusTurnGrowAndPushFromScratch) {
    struct Element {
        int turn;
        double dx, dy; // push in units of m/4
    };
    struct Case {
        Form form;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {Form::shifter, {{+1, 1, 0}, {-1, 1, 0}, {+1, -1, 0}, {-1, -1, 0}}},
        {Form::lotus, {{+1, 1, 0}, {+1, -1, 0}, {+1, 0, -1}, {+1, 0, 1}}},
    };
    for (const auto& c : cases) {
        buildForm(c.form, nullptr);
        // A stale transform must not leak into the result.
        for (auto& element : elementsOf(c.form))
            element->setTransform(CGAffineTransformMakeScale(3, 3));
        for (float m : {0.0f, -20.0f, 8.5f}) {
            level = m;
            run(c.form);
            for (std::size_t i = 0; i < 4; ++i) {
                const Element& e = c.elements[i];
                const std::string what =
                    "m = " + std::to_string(m) + ", object" + std::to_string(i + 2);
                expectTransform(
                    element(i)->transform(),
                    turnedGrownPushed(e.turn * m / 8.0, m / 4.0, e.dx * m / 4.0, e.dy * m / 4.0),
                    1e-9, what);
                if (m == 0) {
                    EXPECT_EQ(element(i)->frame().size, CGSizeZero) << what;
                }
            }
            // elementViews[0] moves m²/16 points in the direction of its turn, whatever the sign of
            // m.
            const CGAffineTransform t = elementViews[0]->transform();
            EXPECT_NEAR(std::hypot(t.tx, t.ty), m * m / 16.0, 1e-9);
            if (c.form == Form::lotus) {
                expectTransform(elementViews[4]->transform(),
                                CGAffineTransformMakeScale(m / 9.0, m / 9.0), 1e-6, "lotus middle");
            }
        }
    }
}

TEST_F(Forms, RevolverTurnsAndPushesEachChamberByItsMultiple) {
    buildForm(Form::revolver, nullptr);
    for (float m : {0.0f, 2.0f, -3.0f}) {
        level = m;
        run(Form::revolver);
        for (std::size_t i = 0; i < 8; ++i) {
            const double theta = (1 + 0.5 * i) * m;
            const CGAffineTransform expected = {std::cos(theta),          std::sin(theta),
                                                -std::sin(theta),         std::cos(theta),
                                                -theta * std::sin(theta), theta * std::cos(theta)};
            expectTransform(element(i)->transform(), expected, 1e-9,
                            "m = " + std::to_string(m) + ", object" + std::to_string(i + 2));
        }
        if (m == 0) {
            EXPECT_TRUE(CGAffineTransformIsIdentity(elementViews[7]->transform()));
        }
    }
    level = 2;
    run(Form::revolver); // elementViews[7]: turned 9 radians and moved 9 points
    const CGAffineTransform t = elementViews[7]->transform();
    EXPECT_NEAR(std::atan2(t.b, t.a), std::remainder(9.0, 2 * std::numbers::pi), 1e-12);
    EXPECT_NEAR(std::hypot(t.tx, t.ty), 9.0, 1e-12);
}

TEST_F(Forms, TdATiltsPushesAndGrowsEachLayerWithoutTouchingTheView) {
    buildForm(Form::tdA, nullptr);
    struct Element {
        double divisor, sideways, depth;
    };
    const Element elements[8] = {{7, -2.8, -4.2}, {6, 3.6, -4.2},    {6, -3.6, 4.2},
                                 {7, 2.8, 4.2},   {8.2, -1.2, -4.2}, {7.6, 2, -4.2},
                                 {7.6, -2, 4.2},  {8.2, 1.2, 4.2}};
    const double c = circleSize;
    for (float m : {0.0f, 52.0f, -30.0f}) {
        level = m;
        run(Form::tdA);
        for (std::size_t i = 0; i < 8; ++i) {
            const Element& e = elements[i];
            const std::string what =
                "m = " + std::to_string(m) + ", object" + std::to_string(i + 2);
            const double theta = -m / e.divisor, s = m / 11.0;
            const CATransform3D t = element(i)->layer()->transform();
            // p -> R(θ)·(s·x + cx·m, s·y + m, cz·m): the point's own depth is discarded.
            for (const CAPoint3D p : {CAPoint3D{0, 0, 0}, CAPoint3D{1, 0, 0}, CAPoint3D{0, 1, 0},
                                      CAPoint3D{0, 0, 1}, CAPoint3D{3, -2, 5}}) {
                const double X = s * p.x + e.sideways * m, Y = s * p.y + m, Z = e.depth * m;
                const CAPoint3D got = CATransform3DApplyToPoint(t, p.x, p.y, p.z);
                EXPECT_NEAR(got.x, X, 1e-3) << what;
                EXPECT_NEAR(got.y, Y * std::cos(theta) - Z * std::sin(theta), 1e-3) << what;
                EXPECT_NEAR(got.z, Y * std::sin(theta) + Z * std::cos(theta), 1e-3) << what;
            }
            EXPECT_TRUE(CGAffineTransformIsIdentity(element(i)->transform())) << what;
            // Shown face-on: grown s times, squashed by cos θ, moved by (cx·m, m·cos θ - cz·m·sin
            // θ).
            const CGPoint centre = element(i)->center();
            const double w = std::abs(s) * c, h = std::abs(s * std::cos(theta)) * c;
            const double mx = centre.x + e.sideways * m,
                         my = centre.y + m * std::cos(theta) - e.depth * m * std::sin(theta);
            expectRect(element(i)->frame(), CGRectMake(mx - w / 2, my - h / 2, w, h), 1e-3, what);
        }
    }
    // Full scale: elementViews[0] grown about 4.73 times and pushed 145.6 points to the left.
    level = 52;
    run(Form::tdA);
    const CATransform3D t = elementViews[0]->layer()->transform();
    const CAPoint3D origin = CATransform3DApplyToPoint(t, 0, 0, 0);
    const CAPoint3D right = CATransform3DApplyToPoint(t, 1, 0, 0);
    EXPECT_NEAR(right.x - origin.x, 4.73, 0.005);
    EXPECT_NEAR(origin.x, -145.6, 1e-4);
}

TEST_F(Forms, BladeStepsPileUpTickAfterTickAtSilence) {
    buildForm(Form::blade, nullptr);
    DisplayCommit::commit();
    level = -100; // the lowest band with a negative level: every direction reversed
    const double W2 = W() / 2, H2 = H() / 2;
    for (int tick = 1; tick <= 4; ++tick) {
        run(Form::blade);
        DisplayCommit::commit();
        const std::string what = "tick " + std::to_string(tick);
        EXPECT_NEAR(elementViews[0]->frame().origin.y, H2 + 10.0 * tick, 1e-4)
            << what; // down 10 a tick
        EXPECT_NEAR(elementViews[1]->frame().origin.y, H2 - 100.0 / 11 * tick, 1e-4) << what;
        EXPECT_NEAR(elementViews[2]->frame().origin.x, W2 - 100.0 / 12 * tick, 1e-4) << what;
        EXPECT_NEAR(elementViews[3]->frame().origin.x, W2 + 100.0 / 12 * tick, 1e-4) << what;
        EXPECT_NEAR(elementViews[0]->frame().origin.x, W2, 1e-9) << what;
    }
}

TEST_F(Forms, BladeStepAndTurnFollowTheLevelBand) {
    struct Case {
        float m;
        std::size_t element; // 0 for elementViews[0]
        double dx, dy, turn;
    };
    const float above55 = std::nextafter(55.0f, 56.0f);
    const Case cases[] = {
        {60, 0, 0, -30, 60}, // full scale: 30 points up, 60 radians
        {60, 2, 15, 0, 60},
        {above55, 0, 0, -above55 / 2.0, above55},
        {55, 0, 0, -55 / 3.0, 55}, // 55 belongs to the second band
        {55, 3, -11, 0, 27.5},
        {50, 2, 50 / 6.0, 0, 50 / 3.0},
        {45, 1, 0, 9, 45},
        {40, 1, 0, 40 / 6.0, 0}, // no turn from here down
        {30, 3, -30 / 9.0, 0, 0},
        {20, 1, 0, 2, 0},
        {10.5f, 0, 0, -10.5 / 9, 0},
        {10, 0, 0, -1, 0},
        {-100, 0, 0, 10, 0},
        {-100, 1, 0, -100 / 11.0, 0},
        {-100, 2, -100 / 12.0, 0, 0},
        {-100, 3, 100 / 12.0, 0, 0},
    };
    for (const auto& c : cases) {
        buildForm(Form::blade, nullptr);
        DisplayCommit::commit();
        level = c.m;
        run(Form::blade);
        const double cs = std::cos(c.turn), sn = std::sin(c.turn);
        expectTransform(element(c.element)->transform(), {cs, sn, -sn, cs, c.dx, c.dy}, 1e-4,
                        "m = " + std::to_string(c.m) + ", object" + std::to_string(c.element + 2));
    }
}

TEST_F(Forms, BladeResetsAnElementWhoseCornerLeftThePage) {
    struct Case {
        const char* what;
        double x, y;                // the corner of elementViews[0] as displayed
        CGAffineTransform expected; // at m = 30: reset push 10, step 30/7 up
    };
    // The element carries a shift of (7, -3) collected earlier; a step adds to it, a reset
    // discards it.
    const CGAffineTransform step = CGAffineTransformMakeTranslation(7, -3 - 30 / 7.0);
    const Case cases[] = {
        {"on the left edge", 0, 100, CGAffineTransformMakeTranslation(10, 0)},
        {"left of the page", -5, 100, CGAffineTransformMakeTranslation(10, 0)},
        {"half a point inside", 0.5, 100, step},
        {"on the right edge", 320, 100, CGAffineTransformMakeTranslation(-10, 0)},
        {"half a point short of the right edge", 319.5, 100, step},
        {"on the top edge", 100, 0, CGAffineTransformMakeTranslation(0, 10)},
        {"just below the top edge", 100, 0.5, step},
        {"on the bottom edge", 100, 568, CGAffineTransformMakeTranslation(0, -10)},
        {"left and above: the left edge decides", 0, -10, CGAffineTransformMakeTranslation(10, 0)},
    };
    for (const auto& c : cases) {
        buildForm(Form::blade, nullptr);
        elementViews[0]->setFrame(CGRectMake(c.x - 7, c.y + 3, 20, 30));
        elementViews[0]->setTransform(CGAffineTransformMakeTranslation(7, -3));
        DisplayCommit::commit();
        ASSERT_EQ(elementViews[0]->layer()->presentationLayer()->frame().origin,
                  CGPointMake(c.x, c.y));
        level = 30;
        run(Form::blade);
        expectTransform(elementViews[0]->transform(), c.expected, 1e-6, c.what);
    }
    // The reset pushes with the sign of the level: at silence 33.3 points to the left.
    buildForm(Form::blade, nullptr);
    elementViews[0]->setFrame(CGRectMake(0, 100, 20, 30));
    DisplayCommit::commit();
    level = -100;
    run(Form::blade);
    EXPECT_NEAR(elementViews[0]->transform().tx, -100 / 3.0, 1e-4);
}

TEST_F(Forms, BladeOnTheCompanionPageUsesTheWholePointsOfTheWidth) {
    UIScreen::mainScreen()->configure(375.5, 667, 2);
    enableCompanion(false);
    struct Case {
        double x;
        double tx; // a step moves elementViews[2] 30/9 right; a reset shifts it 15 from where it
                   // was built
    };
    // The page runs from 375 (375.5 cut to whole points) to 375 + 375.5.
    const Case cases[] = {
        {375, 15}, {375.25, 30 / 9.0}, {750.5, -15}, {750.25, 30 / 9.0}, {10, 15},
    };
    for (const auto& c : cases) {
        buildForm(Form::blade, nullptr);
        elementViews[2]->setFrame(CGRectMake(c.x, 100, 20, 30));
        DisplayCommit::commit();
        level = 30;
        run(Form::blade);
        EXPECT_NEAR(elementViews[2]->transform().tx, c.tx, 1e-5) << c.x;
    }
}

TEST_F(Forms, BladeJudgesTheFrameAsLastDisplayedNotAsJustSet) {
    buildForm(Form::blade, nullptr);
    level = 30;
    // Shown inside, moved off the page since: it still steps.
    DisplayCommit::commit();
    elementViews[0]->setFrame(CGRectMake(-100, 100, 20, 30));
    run(Form::blade);
    expectTransform(elementViews[0]->transform(), CGAffineTransformMakeTranslation(0, -30 / 7.0),
                    1e-6, "shown inside");
    // Shown off the page, moved back inside since: it is reset.
    DisplayCommit::commit();
    elementViews[0]->setFrame(CGRectMake(100, 100, 20, 30));
    run(Form::blade);
    expectTransform(elementViews[0]->transform(), CGAffineTransformMakeTranslation(10, 0), 1e-6,
                    "shown outside");
}

// ---- Through the tick ----

class TickedForms : public Forms {
protected:
    void SetUp() override {
        // A "form" that names no form, so that the tick's flag update adds none of its own.
        Ref<NSMutableDictionary> prefs = make<NSMutableDictionary>();
        prefs->setObject(NSString::stringWithUTF8String("none"), "form");
        prefs->setObject(NSString::stringWithUTF8String(".4"), "visibility");
        ASSERT_TRUE(prefs->writeToFile(kPreferencesPath, true));
        Forms::SetUp();
    }
    // Without a recorder the tick reads a power of 0 dB: each form runs at its bare offset.
    static void tick() { checkPeak(nullptr, rt::sel("checkPeak")); }
};

TEST_F(TickedForms, TheLaterFormOfTheTickWinsOnSharedViews) {
    buildForm(Form::revolver, nullptr);
    formFlag(Form::revolver) = formFlag(Form::lotus) = formFlag(Form::shifter) = true;
    tick();
    // elementViews[0] .. elementViews[3]: revolver (55), then lotus (60), then shifter (60) last.
    expectTransform(elementViews[0]->transform(), turnedGrownPushed(7.5, 15, 15, 0), 1e-9,
                    "elementViews[0]");
    expectTransform(elementViews[3]->transform(), turnedGrownPushed(-7.5, 15, -15, 0), 1e-9,
                    "elementViews[3]");
    expectTransform(elementViews[4]->transform(), CGAffineTransformMakeScale(60 / 9.0, 60 / 9.0),
                    1e-5, "lotus middle");
    const double theta = 3.5 * 55; // elementViews[5] keeps the revolver's turn
    expectTransform(elementViews[5]->transform(),
                    {std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta),
                     -theta * std::sin(theta), theta * std::cos(theta)},
                    1e-9, "elementViews[5]");
}

TEST_F(TickedForms, BarsAndCirclesUseTheLevelAnEarlierFormLeft) {
    struct Case {
        std::vector<bool*> flags;
        float level;
    };
    const Case cases[] = {
        {{}, 42},
        {{&formFlag(Form::revolver)}, 55},
        {{&formFlag(Form::blade)}, 60},
        {{&formFlag(Form::lotus), &formFlag(Form::fullScreen)}, 55},
        {{&formFlag(Form::tdA)}, 42}, // runs after them
    };
    for (const auto& c : cases) {
        buildForm(Form::bars, nullptr);
        buildForm(Form::circles, nullptr); // elementViews[0] .. elementViews[3] become circles
        resetFormFlags();
        formFlag(Form::bars) = formFlag(Form::circles) = true;
        for (bool* f : c.flags)
            *f = true;
        tick();
        EXPECT_EQ(elementViews[5]->bounds().size.height,
                  H() / 24 + static_cast<double>(3 * c.level));
        EXPECT_EQ(elementViews[0]->layer()->cornerRadius(),
                  static_cast<double>((circleSize + 5 * c.level) / 2));
    }
}

TEST_F(TickedForms, AFormWithoutItsElementsRunsHarmlessly) {
    buildForm(Form::fullScreen, nullptr); // only elementViews[0] exists
    formFlag(Form::blade) = formFlag(Form::tdA) = formFlag(Form::revolver) = formFlag(Form::lotus) =
        formFlag(Form::shifter) = formFlag(Form::circles) = true;
    tick();
    tick();
    EXPECT_FALSE(elementViews[1]);
    EXPECT_FALSE(elementViews[7]);
}
