// What a form's three functions see: the build of its element views, their frames in a placement,
// and one run of its animation. Every form file (meter/<Form>Form.h) includes this header alone
// of meter/'s; the form table (meter/Forms.h) is the one file that includes every form.
#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ondaline {

// What one run of a form's animation sees.
struct FormRun {
    float level;       // m: average power in dB plus the form's offset
    CGSize area;       // the reference area W × H the form spreads over
    double pageOffset; // X0 (meter/PageOffset.h): the left edge of the elements' page
};

// What building and placing a form's elements sees.
struct FormBuild {
    CGSize screen;         // W × H, the main screen in points
    float level;           // m: the metering recorder's level as the last tick left it
    std::int32_t sizeUnit; // c: the size unit of the round forms (`circleSize`)
};

// One element view as a form builds it, in screen coordinates.
struct ElementShape {
    CGRect frame;
    std::optional<double> cornerRadius; // none for the square forms
    bool centredOnScreen = false;       // its centre then moves to the screen's centre
};

// What the size unit of a form's build is taken from: a fourteenth of the host container's width or
// of the screen's, or the value an earlier build left.
enum class SizeUnitFrom { earlierBuild, containerWidth, screenWidth };

// Where the elements go: the host's container, or with the companion's lock screen active its
// music container (music-only) or the second page of its paged main scroll view.
enum class Placement { host, companionMusic, companionPage };

// Sizes derived from the level and the size unit are formed in single precision, then widened;
// everything else is double precision.
inline double widen(float v) {
    return static_cast<double>(v);
}

inline CGRect withOrigin(CGRect r, double x, double y) {
    return CGRectMake(x, y, r.size.width, r.size.height);
}

} // namespace ondaline
