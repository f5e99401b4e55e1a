#include "settings/TintColor.h"

#include "platform/ui/UIColor.h"
#include "settings/Preferences.h"

namespace ondaline {

Ref<UIColor> tintColor;

namespace {
bool averageColorRequested = false;
} // namespace

void setAverageColorRequested(bool requested) {
    averageColorRequested = requested;
}

UIColor* resolveTintColor() {
    struct Row {
        const char* name;
        Ref<UIColor> (*color)();
    };
    // Each row holds a function rather than a colour, so a colour object is requested only for the
    // row that matches.
    static const Row table[] = {
        {"blackColor", [] { return UIColor::blackColor(); }},
        {"redColor", [] { return UIColor::redColor(); }},
        {"blueColor", [] { return UIColor::blueColor(); }},
        {"greenColor", [] { return UIColor::greenColor(); }},
        {"yellowColor", [] { return UIColor::yellowColor(); }},
        {"magentaColor", [] { return UIColor::magentaColor(); }},
        {"purpleColor", [] { return UIColor::purpleColor(); }},
        {"brownColor", [] { return UIColor::brownColor(); }},
        {"whiteColor", [] { return UIColor::whiteColor(); }},
        {"orangeColor", [] { return UIColor::orangeColor(); }},
        {"cyanColor", [] { return UIColor::cyanColor(); }},
        {"tealColor", [] { return UIColor::colorWithRed(0, 0.55, 0.55, 1.0); }},
        {"goldColor", [] { return UIColor::colorWithRed(1.0, 0.839, 0, 1.0); }},
        {"chartreuseColor", [] { return UIColor::colorWithRed(0.496, 0.98, 0, 1.0); }},
    };
    for (const auto& row : table)
        if (prefEquals("tColor", row.name)) tintColor = row.color();
    // The pointer is borrowed from `tintColor`; a caller that needs it past the next replacement
    // must retain it.
    return tintColor.get();
}

void applyAverageColorOverride(id lockScreenView, CGRect rect) {
    // The request is only read here, so repeated calls ask the view again until the flag is
    // cleared elsewhere.
    if (!averageColorRequested) return;
    tintColor = msgSend<Ref<UIColor>>(lockScreenView, "_averageWallpaperColorForFrame:", rect);
}

} // namespace ondaline
