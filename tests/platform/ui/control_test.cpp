/*
 * Tests buttons under touches, and the values that colours and fonts give back. Touches enter
 * through the window, which finds the button under the point; the button tracks the finger and
 * sends its two actions to a target whose class is made at run time. The action functions count
 * their calls in globals, which the fixture resets before each test. The long press test uses the
 * same target for a recogniser on the window, to show that it takes the touch away from the
 * button.
 */
#include "ui_test_support.h"

#include "platform/ui/UIKit.h"

#include <functional>
#include <vector>

namespace {

// The actions are plain functions, so they report through globals. One counter for each form of
// the action shows that a single event reaches both.
int withSender = 0, withoutArgument = 0;
UIControl* lastSender = nullptr;
void pressedWithSender(id, SEL, id sender) {
    ++withSender;
    // The cast gives null for a sender that is not a control, such as the gesture recogniser in
    // the long press test.
    lastSender = dynamic_cast<UIControl*>(sender);
}
void pressedWithoutArgument(id, SEL) {
    ++withoutArgument;
}

// The two selectors differ only in the final colon. With the colon the action takes the sender and
// without it nothing, so the button has to pass arguments to suit each selector.
Class buttonTargetClass() {
    return uitest::runtimeClass("ButtonTestTarget", NSObject::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("setTimerRecording:"), rt::imp(pressedWithSender), "v@:@");
        class_addMethod(c, rt::sel("setTimerRecording"), rt::imp(pressedWithoutArgument), "v@:");
    });
}

// The button covers x 270 to 320 and y 160 to 200 of the window. That makes {290, 180} a point
// inside it, and {200, 180} or {100, 100} points outside.
struct Buttons : ::testing::Test {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
    Ref<NSObject> target = class_createInstance(buttonTargetClass());
    void SetUp() override {
        withSender = withoutArgument = 0;
        lastSender = nullptr;
        window->makeKeyAndVisible();
        button->setFrame(CGRectMake(270, 160, 50, 40));
        window->addSubview(button);
        // Both actions are registered for the same event, so one completed tap must raise each
        // counter by exactly one.
        button->addTarget(target, rt::sel("setTimerRecording:"), UIControlEventTouchUpInside);
        button->addTarget(target, rt::sel("setTimerRecording"), UIControlEventTouchUpInside);
    }
};

} // namespace

TEST_F(Buttons, TouchUpInsideSendsTheActionAndATouchThatEndsOutsideDoesNot) {
    struct Step {
        UITouchPhase phase;
        CGPoint at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int fired;
    };
    // Where the finger ends decides the outcome, provided it began on the button. In the third
    // case it goes down to y 300, well below the edge at 200, and comes back to {300, 170}, which
    // still counts as a tap.
    const Case cases[] = {
        {"tap inside", {{UITouchPhaseBegan, {290, 180}}, {UITouchPhaseEnded, {291, 181}}}, 1},
        {"ends outside",
         {{UITouchPhaseBegan, {290, 180}},
          {UITouchPhaseMoved, {200, 180}},
          {UITouchPhaseEnded, {200, 180}}},
         0},
        {"leaves and comes back",
         {{UITouchPhaseBegan, {290, 180}},
          {UITouchPhaseMoved, {290, 300}},
          {UITouchPhaseEnded, {300, 170}}},
         1},
        {"begins outside", {{UITouchPhaseBegan, {200, 180}}, {UITouchPhaseEnded, {290, 180}}}, 0},
        {"cancelled", {{UITouchPhaseBegan, {290, 180}}, {UITouchPhaseCancelled, {290, 180}}}, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the expected number is the count of that case alone.
        withSender = withoutArgument = 0;
        for (const Step& s : c.steps)
            window->sendTouch(s.phase, s.at);
        EXPECT_EQ(withSender, c.fired) << c.name;
        EXPECT_EQ(withoutArgument, c.fired) << c.name;
        // Every sequence ends or cancels its touch, and each of those ways must leave the button
        // without a highlight.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
    EXPECT_EQ(lastSender, button.get());
}

TEST_F(Buttons, HighlightFollowsTheFingerAndADisabledButtonIgnoresTouches) {
    window->sendTouch(UITouchPhaseBegan, {290, 180});
    EXPECT_TRUE(button->isHighlighted());
    // The finger is still down here. Leaving the button's area drops the highlight before the
    // touch has ended.
    window->sendTouch(UITouchPhaseMoved, {100, 100});
    EXPECT_FALSE(button->isHighlighted());
    window->sendTouch(UITouchPhaseEnded, {100, 100});

    button->setEnabled(false);
    window->sendTouch(UITouchPhaseBegan, {290, 180});
    EXPECT_FALSE(button->isHighlighted());
    window->sendTouch(UITouchPhaseEnded, {290, 180});
    // This covers both touches above: the one that ended outside and the one on the disabled
    // button.
    EXPECT_EQ(withSender, 0);
    EXPECT_EQ(button->state(), UIControlStateDisabled);
}

TEST_F(Buttons, TitleLabelShowsTheTitleInForce) {
    // An attributed title carries its font and colour with it, so the label has to take all three
    // from the one object.
    Ref<UIAttributedText> set =
        make<UIAttributedText>("Set", UIFont::boldSystemFontOfSize(26), UIColor::redColor());
    button->setAttributedTitle(set, UIControlStateNormal);
    UILabel* label = button->titleLabel();
    EXPECT_EQ(label->text(), "Set");
    EXPECT_TRUE(label->font()->isEqual(UIFont::boldSystemFontOfSize(26)));
    EXPECT_TRUE(label->textColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(button->attributedTitleForState(UIControlStateHighlighted), set.get()); // falls back
    EXPECT_NE(label->description().find("text = 'Set'"), std::string::npos);
    // The label is a subview that takes no touches, so the button is what a touch hits.
    EXPECT_EQ(label->superview(), button.get());
    EXPECT_EQ(window->hitTest({290, 180}, nullptr).get(), button.get());

    Ref<UIButton> plain = UIButton::buttonWithType(UIButtonTypeCustom);
    plain->setTitle(NSString::stringWithUTF8String("Play"), UIControlStateNormal);
    plain->setTitle("Playing", UIControlStateHighlighted);
    EXPECT_EQ(plain->titleLabel()->text(), "Play");
    // The label follows the button's state at once. The selected state has no title of its own, so
    // asking for it gives the normal "Play" even while "Playing" is on show.
    plain->setHighlighted(true);
    EXPECT_EQ(plain->titleLabel()->text(), "Playing");
    EXPECT_EQ(plain->titleForState(UIControlStateSelected), "Play");
    EXPECT_EQ(plain->buttonType(), UIButtonTypeCustom);
}

TEST_F(Buttons, ALongPressOnAnAncestorCancelsTheButtonsTouch) {
    // The recogniser uses only the form with the colon, which the button uses too. The counter
    // without an argument can therefore move only through the button, and staying at 0 proves that
    // the button's touch was cancelled.
    Ref<UILongPressGestureRecognizer> press =
        make<UILongPressGestureRecognizer>(target, rt::sel("setTimerRecording:"));
    press->setMinimumPressDuration(0.25);
    window->addGestureRecognizer(press);
    window->sendTouch(UITouchPhaseBegan, {290, 180});
    EXPECT_TRUE(button->isHighlighted());
    // 0.3 seconds is past the 0.25 the press needs, so it is recognised while the finger is still
    // down, and at that moment the button loses the touch.
    NSRunLoop::mainRunLoop()->runFor(0.3);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(withoutArgument, 0); // the button sent nothing
    EXPECT_EQ(withSender, 1);      // the press began
    window->sendTouch(UITouchPhaseEnded, {290, 180});
    EXPECT_EQ(withoutArgument, 0);
    EXPECT_EQ(withSender, 2); // the press ended
}

TEST(Colours, NamedColoursHaveTheStandardComponents) {
    struct Case {
        const char* name;
        Ref<UIColor> colour;
        double r, g, b, a;
    };
    const Case cases[] = {
        {"black", UIColor::blackColor(), 0, 0, 0, 1},
        {"darkGray", UIColor::darkGrayColor(), 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
        {"lightGray", UIColor::lightGrayColor(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
        {"white", UIColor::whiteColor(), 1, 1, 1, 1},
        {"gray", UIColor::grayColor(), 0.5, 0.5, 0.5, 1},
        {"red", UIColor::redColor(), 1, 0, 0, 1},
        {"green", UIColor::greenColor(), 0, 1, 0, 1},
        {"blue", UIColor::blueColor(), 0, 0, 1, 1},
        {"cyan", UIColor::cyanColor(), 0, 1, 1, 1},
        {"yellow", UIColor::yellowColor(), 1, 1, 0, 1},
        {"magenta", UIColor::magentaColor(), 1, 0, 1, 1},
        {"orange", UIColor::orangeColor(), 1, 0.5, 0, 1},
        {"purple", UIColor::purpleColor(), 0.5, 0, 0.5, 1},
        {"brown", UIColor::brownColor(), 0.6, 0.4, 0.2, 1},
        {"clear", UIColor::clearColor(), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The start values lie outside the range of a component, so one that getRed does not fill
        // in fails its check, even where 0 is expected.
        double r = -1, g = -1, b = -1, a = -1;
        EXPECT_TRUE(c.colour->getRed(&r, &g, &b, &a));
        EXPECT_EQ(r, c.r) << c.name;
        EXPECT_EQ(g, c.g) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_TRUE(c.colour->isEqual(UIColor::colorWithRed(c.r, c.g, c.b, c.a))) << c.name;
    }
    // Alpha is part of equality: the same red at half alpha is another colour.
    EXPECT_FALSE(UIColor::redColor()->isEqual(UIColor::redColor()->colorWithAlphaComponent(0.5)));
    EXPECT_EQ(UIColor::redColor()->colorWithAlphaComponent(0.5)->alpha(), 0.5);
    // Components are held within 0 to 1: 2 becomes 1, -1 becomes 0, 0.5 stays, and an alpha of 7
    // becomes 1.
    EXPECT_EQ(UIColor::colorWithRed(2, -1, 0.5, 7)->description(),
              "UIDeviceRGBColorSpace 1 0 0.5 1");
}

TEST(Fonts, SystemFontsAndNamedFonts) {
    EXPECT_EQ(UIFont::systemFontOfSize(17)->fontName(), "Helvetica");
    EXPECT_TRUE(UIFont::boldSystemFontOfSize(26)->isBold());
    EXPECT_EQ(UIFont::boldSystemFontOfSize(26)->pointSize(), 26);
    EXPECT_EQ(UIFont::fontWithName("Courier", 12)->fontName(), "Courier");
    // An empty name or a negative size gives no font at all, not a substitute, so callers have to
    // check the result.
    EXPECT_FALSE(UIFont::fontWithName("", 12));
    EXPECT_FALSE(UIFont::fontWithName("Courier", -1));
}
