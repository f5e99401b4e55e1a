// The recording-time tick: the memo recorder's level drives the forms, sized to the container.
#include "memos/MemoRecorder.h"
#include "memos/RecordingAnimation.h"
#include "meter/BarsForm.h"
#include "meter/Containers.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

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
    elementContainer = make<UIView>(CGRectMake(0, 0, 200, 100));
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
    elementContainer = nullptr;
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
