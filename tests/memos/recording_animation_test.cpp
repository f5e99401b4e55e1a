// The recording-time tick: the memo recorder's level drives the forms, sized to the container.
#include "lockscreen/LockScreenViews.h"
#include "memos/MemoRecorder.h"
#include "memos/RecordingAnimation.h"
#include "meter/BarsForm.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

#include "lockscreen/ElementConstruction.h"
#include "meter/CheckPeak.h"
#include "platform/ui/DisplayCommit.h"
#include "tests/support/FormGeometry.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace ondaline;

namespace {

void buildElements(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        elementViews[i] = make<UIView>(CGRectZero);
}

void expectFrame(const Ref<UIView>& view, CGRect expected, const char* what) {
    const CGRect f = CGRectStandardize(view->frame());
    const CGRect e = CGRectStandardize(expected);
    EXPECT_NEAR(f.origin.x, e.origin.x, 1e-9) << what;
    EXPECT_NEAR(f.origin.y, e.origin.y, 1e-9) << what;
    EXPECT_NEAR(f.size.width, e.size.width, 1e-9) << what;
    EXPECT_NEAR(f.size.height, e.size.height, 1e-9) << what;
}

} // namespace

// Without a memo recorder the level reads 0 dB, so each form runs with its bare offset; the
// visualizer's `meter` is left as it was.
TEST(CheckPeak2, FormsFollowTheMemoLevelAndTheContainersSize) {
    testsupport::TempRoot root;
    loadPreferences(); // "form" is "bars": the tick sets the bars flag itself
    buildElements(13);
    lockScreenViews.elementContainer = make<UIView>(CGRectMake(0, 0, 200, 100));
    meteringRecorder.level = -7.0f;

    checkPeak2(nullptr, rt::sel("checkPeak2"));
    EXPECT_EQ(memoRecorder.level, 42.0f);
    EXPECT_EQ(meteringRecorder.level, -7.0f);
    for (int k = 0; k < 13; ++k)
        expectFrame(elementViews[static_cast<std::size_t>(k)],
                    CGRectMake(k * (200.0 / 13), 50, 200.0 / 13, barHeight(k, 100, 42)), "bar");

    // fullScreen runs before bars and leaves its level (55) for them; circles follow.
    formFlag(Form::fullScreen) = formFlag(Form::circles) = true;
    checkPeak2(nullptr, rt::sel("checkPeak2"));
    EXPECT_EQ(memoRecorder.level, 55.0f);
    const double s = 5 * 55.0 + circleSize;
    expectFrame(elementViews[0], CGRectMake(100 + 55, 50 + 55, s, s),
                "circle over the full-screen one");
    expectFrame(elementViews[12],
                CGRectMake(12 * (200.0 / 13), 50, 200.0 / 13, barHeight(12, 100, 55)), "last bar");

    // No container: zero size. The full-screen element keeps only its rise; the bars stand at the
    // page offset with no width.
    lockScreenViews.elementContainer = nullptr;
    checkPeak2(nullptr, rt::sel("checkPeak2"));
    expectFrame(elementViews[4], CGRectMake(0, 0, 0, barHeight(4, 0, 55)),
                "bar without a container");
    Ref<NSMutableDictionary> prefs =
        NSMutableDictionary::dictionaryWithContentsOfFile(kPreferencesPath);
    prefs->setObject(make<NSString>("fullScreen"), "form");
    ASSERT_TRUE(prefs->writeToFile(kPreferencesPath, true));
    resetFormFlags();
    checkPeak2(nullptr, rt::sel("checkPeak2"));
    ASSERT_FALSE(formFlag(Form::bars));
    expectFrame(elementViews[0], CGRectMake(0, -11 * 55.0, 0, 0),
                "full screen without a container");
}

namespace {

// The settings name no form, so that only the flags a case sets run; the container is smaller
// than the 320 × 568 screen, so a form measured against the wrong one shows.
class RecordingTick : public ::testing::Test {
protected:
    void SetUp() override {
        Ref<NSMutableDictionary> prefs = make<NSMutableDictionary>();
        prefs->setObject(make<NSString>("none"), "form");
        prefs->setObject(make<NSString>(".4"), "visibility");
        ASSERT_TRUE(prefs->writeToFile(kPreferencesPath, true));
        loadPreferences();
        lockScreenViews.elementContainer = make<UIView>(CGRectMake(0, 0, 200, 100));
    }
    // Without a memo recorder each form runs at its bare offset: blade, lotus, shifter 60,
    // revolver 55, tdA 52.
    static void tick() { checkPeak2(nullptr, rt::sel("checkPeak2")); }

    testsupport::TempRoot root;
};

} // namespace

TEST_F(RecordingTick, BladeResetsAtTheContainersEdgesNotTheScreens) {
    struct Case {
        const char* what;
        double x, y;                // the corner of elementViews[2] as displayed
        CGAffineTransform expected; // at m = 60: reset push 30; step 15 right, turn 60
    };
    const double cs = std::cos(60.0), sn = std::sin(60.0);
    const CGAffineTransform step = {cs, sn, -sn, cs, 15, 0};
    const Case cases[] = {
        {"inside the container", 150, 50, step},
        {"on the container's right edge, inside the screen", 200, 50,
         CGAffineTransformMakeTranslation(-30, 0)},
        {"on the container's bottom edge, inside the screen", 150, 100,
         CGAffineTransformMakeTranslation(0, -30)},
    };
    for (const auto& c : cases) {
        buildForm(Form::blade, nullptr);
        resetFormFlags();
        formFlag(Form::blade) = true;
        elementViews[2]->setFrame(CGRectMake(c.x, c.y, 20, 30));
        DisplayCommit::commit();
        tick();
        testsupport::expectTransform(elementViews[2]->transform(), c.expected, 1e-6, c.what);
        EXPECT_EQ(memoRecorder.level, 60.0f) << c.what;
    }
    // The visualizer's tick, against the screen, steps the element the memo's tick reset.
    buildForm(Form::blade, nullptr);
    elementViews[2]->setFrame(CGRectMake(200, 50, 20, 30));
    DisplayCommit::commit();
    checkPeak(nullptr, rt::sel("checkPeak"));
    testsupport::expectTransform(elementViews[2]->transform(), step, 1e-6, "visualizer");
}

TEST_F(RecordingTick, LotusShifterRevolverAndTdARunAtTheMemoLevel) {
    using testsupport::turnedGrownPushed;
    struct Expected {
        std::size_t element;
        CGAffineTransform transform;
    };
    struct Case {
        Form form;
        std::vector<Expected> views;
    };
    const Case cases[] = {
        {Form::lotus,
         {{0, turnedGrownPushed(7.5, 15, 15, 0)},
          {1, turnedGrownPushed(7.5, 15, -15, 0)},
          {2, turnedGrownPushed(7.5, 15, 0, -15)},
          {3, turnedGrownPushed(7.5, 15, 0, 15)},
          {4, CGAffineTransformMakeScale(60 / 9.0, 60 / 9.0)}}},
        {Form::shifter,
         {{0, turnedGrownPushed(7.5, 15, 15, 0)},
          {1, turnedGrownPushed(-7.5, 15, 15, 0)},
          {2, turnedGrownPushed(7.5, 15, -15, 0)},
          {3, turnedGrownPushed(-7.5, 15, -15, 0)}}},
        {Form::revolver,
         {{0, testsupport::turnedAndPushedDown(55)},
          {7, testsupport::turnedAndPushedDown(4.5 * 55)}}},
    };
    meteringRecorder.level = -7.0f;
    for (const auto& c : cases) {
        buildForm(c.form, nullptr);
        resetFormFlags();
        formFlag(c.form) = true;
        tick();
        for (const Expected& e : c.views)
            testsupport::expectTransform(elementViews[e.element]->transform(), e.transform, 1e-5,
                                         std::string(formInfo(c.form).name) + " element " +
                                             std::to_string(e.element));
    }
    // tdA works on the layers: elementViews[0] tilted by -52/7 about x, pushed (-2.8·52, 52,
    // -4.2·52).
    buildForm(Form::tdA, nullptr);
    resetFormFlags();
    formFlag(Form::tdA) = true;
    tick();
    const CAPoint3D origin =
        CATransform3DApplyToPoint(elementViews[0]->layer()->transform(), 0, 0, 0);
    const double theta = -52 / 7.0, Y = 52, Z = -4.2 * 52;
    EXPECT_NEAR(origin.x, -2.8 * 52, 1e-3);
    EXPECT_NEAR(origin.y, Y * std::cos(theta) - Z * std::sin(theta), 1e-3);
    EXPECT_EQ(meteringRecorder.level, -7.0f); // the visualizer's level is left alone
}
