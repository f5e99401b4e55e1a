/*
 * Makes immutable RGBA colours and compares and prints them by component. Factories and named
 * colours go through the four-argument constructor, which brings each component into 0..1, so the
 * other methods can rely on that range. A named colour is made on its first use and then handed
 * out again from its own static slot.
 */
#include "platform/ui/UIColor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

RT_DEFINE_CLASS(UIColor, NSObject)

namespace {
double clampUnit(double v) {
    // NaN is handled first because std::clamp has no proper answer for it, and a stored NaN would
    // make a colour unequal to itself in isEqual().
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// A shared colour that is never freed, so that views released while the process exits never
// release a colour that is already gone.
Ref<UIColor> shared(UIColor*& slot, double r, double g, double b, double a) {
    // leak() gives up the reference without releasing it, so the slot's colour outlives every Ref
    // returned here.
    if (!slot) slot = make<UIColor>(r, g, b, a).leak();
    return Ref<UIColor>(slot);
}
} // namespace

// Each expansion has its own function-local slot. Nothing is built before the first call, so named
// colours do not depend on the initialization order of other statics.
#define UI_NAMED_COLOUR(name, r, g, b, a)                                                          \
    Ref<UIColor> UIColor::name() {                                                                 \
        static UIColor* colour = nullptr;                                                          \
        return shared(colour, r, g, b, a);                                                         \
    }
UI_NAMED_COLOUR(blackColor, 0, 0, 0, 1)
UI_NAMED_COLOUR(darkGrayColor, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1)
UI_NAMED_COLOUR(lightGrayColor, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1)
UI_NAMED_COLOUR(whiteColor, 1, 1, 1, 1)
UI_NAMED_COLOUR(grayColor, 0.5, 0.5, 0.5, 1)
UI_NAMED_COLOUR(redColor, 1, 0, 0, 1)
UI_NAMED_COLOUR(greenColor, 0, 1, 0, 1)
UI_NAMED_COLOUR(blueColor, 0, 0, 1, 1)
UI_NAMED_COLOUR(cyanColor, 0, 1, 1, 1)
UI_NAMED_COLOUR(yellowColor, 1, 1, 0, 1)
UI_NAMED_COLOUR(magentaColor, 1, 0, 1, 1)
UI_NAMED_COLOUR(orangeColor, 1, 0.5, 0, 1)
UI_NAMED_COLOUR(purpleColor, 0.5, 0, 0.5, 1)
UI_NAMED_COLOUR(brownColor, 0.6, 0.4, 0.2, 1)
UI_NAMED_COLOUR(clearColor, 0, 0, 0, 0)
#undef UI_NAMED_COLOUR

UIColor::UIColor(double red, double green, double blue, double alpha)
    : r_(clampUnit(red)), g_(clampUnit(green)), b_(clampUnit(blue)), a_(clampUnit(alpha)) {}

Ref<UIColor> UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    return make<UIColor>(red, green, blue, alpha);
}

Ref<UIColor> UIColor::colorWithWhite(double white, double alpha) {
    return make<UIColor>(white, white, white, alpha);
}

bool UIColor::getRed(double* red, double* green, double* blue, double* alpha) const {
    if (red) *red = r_;
    if (green) *green = g_;
    if (blue) *blue = b_;
    if (alpha) *alpha = a_;
    return true;
}

Ref<UIColor> UIColor::colorWithAlphaComponent(double alpha) const {
    // The constructor clamps the new alpha, so 1.5 gives an opaque colour.
    return make<UIColor>(r_, g_, b_, alpha);
}

bool UIColor::isEqual(const NSObject* other) const {
    // Null or an object of another class casts to null and compares unequal. Components are
    // compared exactly: 0.333 does not equal the 1.0 / 3 of darkGrayColor().
    const auto* c = dynamic_cast<const UIColor*>(other);
    return c && c->r_ == r_ && c->g_ == g_ && c->b_ == b_ && c->a_ == a_;
}

std::string UIColor::description() const {
    std::ostringstream os;
    // The stream's default precision is six significant digits, so 1.0 / 3 prints as 0.333333 and
    // two slightly different colours can print alike.
    os << "UIDeviceRGBColorSpace " << r_ << " " << g_ << " " << b_ << " " << a_;
    return os.str();
}
