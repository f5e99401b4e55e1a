// Colours: red, green, blue and alpha components, each in 0..1 (values outside are clamped).
//
// Colours are immutable values held by reference. The named colours (`redColor()`, ...) are shared
// instances that live as long as the process, as on the phone; `isEqual` compares components, so a
// colour made from the same numbers equals a named one.
#pragma once

#include "platform/runtime/Object.h"

#include <string>

class UIColor : public NSObject {
    RT_DECLARE_CLASS(UIColor)
public:
    UIColor() = default; // opaque black
    UIColor(double red, double green, double blue, double alpha);

    // The phone's colorWithRed:green:blue:alpha: (and initWithRed:green:blue:alpha: via the
    // constructor).
    static Ref<UIColor> colorWithRed(double red, double green, double blue, double alpha);
    static Ref<UIColor> colorWithWhite(double white, double alpha);

    static Ref<UIColor> blackColor();     // 0, 0, 0
    static Ref<UIColor> darkGrayColor();  // 1/3 each
    static Ref<UIColor> lightGrayColor(); // 2/3 each
    static Ref<UIColor> whiteColor();     // 1, 1, 1
    static Ref<UIColor> grayColor();      // 0.5 each
    static Ref<UIColor> redColor();       // 1, 0, 0
    static Ref<UIColor> greenColor();     // 0, 1, 0
    static Ref<UIColor> blueColor();      // 0, 0, 1
    static Ref<UIColor> cyanColor();      // 0, 1, 1
    static Ref<UIColor> yellowColor();    // 1, 1, 0
    static Ref<UIColor> magentaColor();   // 1, 0, 1
    static Ref<UIColor> orangeColor();    // 1, 0.5, 0
    static Ref<UIColor> purpleColor();    // 0.5, 0, 0.5
    static Ref<UIColor> brownColor();     // 0.6, 0.4, 0.2
    static Ref<UIColor> clearColor();     // 0, 0, 0, alpha 0

    [[nodiscard]] double red() const { return r_; }
    [[nodiscard]] double green() const { return g_; }
    [[nodiscard]] double blue() const { return b_; }
    [[nodiscard]] double alpha() const { return a_; }

    // Writes the components through the pointers that are not null; always succeeds here, since
    // every colour is an RGB colour.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    // The same colour with another alpha.
    [[nodiscard]] Ref<UIColor> colorWithAlphaComponent(double alpha) const;

    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    // "UIDeviceRGBColorSpace 1 0 0 1", as the phone prints a colour.
    [[nodiscard]] std::string description() const override;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};
