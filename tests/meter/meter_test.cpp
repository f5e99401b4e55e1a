#include "meter/BarsForm.h"
#include "meter/CheckPeak.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace ondaline;

namespace {

// An object that answers `checkPeak` like the host classes the add-on extends.
Ref<NSObject> tickTarget() {
    Class cls = objc_getClass("TickTarget");
    if (!cls) {
        cls = objc_allocateClassPair(NSObject::nativeClass(), "TickTarget");
        class_addMethod(cls, rt::sel("checkPeak"), rt::imp(checkPeak), "v@:");
        objc_registerClassPair(cls);
    }
    return class_createInstance(cls);
}

std::size_t scheduledTicks() {
    std::size_t n = 0;
    for (const auto& t : NSRunLoop::mainRunLoop()->timers())
        if (t->selector() == rt::sel("checkPeak") && t->repeats()) ++n;
    return n;
}

void buildBars() {
    for (auto& element : elementsOf(Form::bars))
        element = make<UIView>(CGRectZero);
}

} // namespace

TEST(MeteringStart, RepeatedStartsWithoutARecorderLeaveOneTick) {
    testsupport::TempRoot root;
    Ref<NSObject> target = tickTarget();
    ASSERT_FALSE(meteringRecorder.recorder);
    for (int i = 0; i < 10; ++i) startMetering(target);
    EXPECT_EQ(scheduledTicks(), 1u);
    NSRunLoop::mainRunLoop()->runFor(1.0);
    EXPECT_EQ(scheduledTicks(), 1u);
}

TEST(CheckPeak, WithoutARecorderEachFormRunsWithItsBareOffset) {
    testsupport::TempRoot root;
    loadPreferences();
    buildBars();
    struct Case {
        std::vector<bool*> flags;
        float meterAfterTick;
        float barsLevel; // the level the bars were drawn with, read back from elementViews[12] (the
                         // circles form, when flagged, redraws elementViews[0] .. elementViews[3])
    };
    const Case cases[] = {
        {{&formFlag(Form::bars)}, 42, 42},
        {{&formFlag(Form::revolver), &formFlag(Form::bars)}, 55, 55},
        {{&formFlag(Form::blade), &formFlag(Form::fullScreen), &formFlag(Form::bars)}, 55, 55},
        {{&formFlag(Form::bars), &formFlag(Form::tdA)}, 52, 42},
        {{&formFlag(Form::shifter), &formFlag(Form::bars)}, 60, 60},
    };
    for (const auto& c : cases) {
        resetFormFlags();
        for (bool* f : c.flags) *f = true;
        // The tick reloads the settings and updates the flags from "form" (= "bars"), so bars
        // always run in these cases.
        checkPeak(nullptr, rt::sel("checkPeak"));
        EXPECT_EQ(meteringRecorder.level, c.meterAfterTick);
        const double H = screenHeight();
        EXPECT_DOUBLE_EQ(elementViews[12]->bounds().size.height, H / 25 + c.barsLevel);
    }
}

TEST(BarsForm, HeightsFollowTheTableAndFlipBelowTheirFixedTerm) {
    const double H = 568;
    struct Case {
        int k;
        float m;
        double height;
    };
    const Case cases[] = {
        {0, 0, -H / 25},      {1, 0, H / 25},           {4, 0, -H / 23},
        {6, 10, -H / 24 - 40}, {7, 10, H / 25 + 30},    {12, 22, -H / 25 - 22},
        {0, -30, -H / 25 + 30}, // m < -H/25: the bar flips below the middle line
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(barHeight(c.k, H, c.m), c.height) << c.k;
}
