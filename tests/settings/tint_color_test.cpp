#include "platform/ui/UIColor.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <array>

using namespace ondaline;

namespace {

void setTColor(const char* value) {
    // A new dictionary each time leaves tColor as its only key, so nothing carries over from the
    // previous case.
    preferences = make<NSMutableDictionary>();
    preferences->setObject(NSString::stringWithUTF8String(value), "tColor");
}

std::array<double, 4> components(UIColor* c) {
    std::array<double, 4> v{};
    c->getRed(&v[0], &v[1], &v[2], &v[3]);
    return v;
}

Ref<NSObject> averageColor(id, SEL, CGRect r) {
    // Encodes the rectangle in the colour so the test can see which one was asked for.
    return UIColor::colorWithRed(r.origin.x / 100, r.size.width / 1000, 0, 1);
}

} // namespace

TEST(TintColor, ResolvesTheColourTable) {
    struct Case {
        const char* name;
        std::array<double, 4> rgba;
    };
    const Case cases[] = {
        {"blackColor", {0, 0, 0, 1}},      {"redColor", {1, 0, 0, 1}},
        {"blueColor", {0, 0, 1, 1}},       {"greenColor", {0, 1, 0, 1}},
        {"yellowColor", {1, 1, 0, 1}},     {"magentaColor", {1, 0, 1, 1}},
        {"purpleColor", {0.5, 0, 0.5, 1}}, {"brownColor", {0.6, 0.4, 0.2, 1}},
        {"whiteColor", {1, 1, 1, 1}},      {"orangeColor", {1, 0.5, 0, 1}},
        {"cyanColor", {0, 1, 1, 1}},       {"tealColor", {0, 0.55, 0.55, 1}},
        {"goldColor", {1, 0.839, 0, 1}},   {"chartreuseColor", {0.496, 0.98, 0, 1}},
    };
    for (const auto& c : cases) {
        setTColor(c.name);
        UIColor* color = resolveTintColor();
        ASSERT_NE(color, nullptr) << c.name;
        EXPECT_EQ(color, tintColor.get());
        EXPECT_EQ(components(color), c.rgba) << c.name;
    }
}

TEST(TintColor, AnUnlistedValueKeepsThePreviousColour) {
    setTColor("RedColor"); // letter case matters
    EXPECT_EQ(resolveTintColor(), nullptr);
    setTColor("redColor");
    resolveTintColor();
    // None of these values selects a colour, so the red resolved just before must survive each
    // pass.
    for (const char* value : {"avgColor", "", "REDCOLOR"}) {
        setTColor(value);
        EXPECT_EQ(components(resolveTintColor()), (std::array<double, 4>{1, 0, 0, 1})) << value;
    }
    preferences.reset();
    EXPECT_EQ(components(resolveTintColor()), (std::array<double, 4>{1, 0, 0, 1}));
}

TEST(TintColor, AverageColourOverrideAsksTheLockScreenViewForTheRectangle) {
    Class cls = objc_allocateClassPair(NSObject::nativeClass(), "FakeLockScreenView");
    class_addMethod(cls, rt::sel("_averageWallpaperColorForFrame:"), rt::imp(averageColor),
                    "@@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    objc_registerClassPair(cls);
    Ref<NSObject> view = class_createInstance(cls);
    setTColor("avgColor");
    resolveTintColor();
    applyAverageColorOverride(view, CGRectMake(0, 0, 320, 568)); // avgColor not set: no change
    EXPECT_EQ(tintColor, nullptr);
    setAverageColorRequested(true);
    applyAverageColorOverride(view, CGRectMake(50, 0, 320, 568));
    ASSERT_TRUE(tintColor);
    EXPECT_EQ(components(tintColor), (std::array<double, 4>{0.5, 0.32, 0, 1}));
}
