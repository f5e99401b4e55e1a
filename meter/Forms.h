// The forms the animation tick runs, in its fixed order, each with its level offset.
//
// The tick sets `meter` = P + 42 (P the average power in dB) before any form runs. A form with an
// offset first sets `meter` = P + offset; one without (bars, circles) uses whatever `meter` holds,
// P + 42 or the value an earlier form of the same tick left.
#pragma once

#include <optional>
#include <span>

namespace ondaline {

struct FormStep {
    const char* name;
    bool* flag;
    std::optional<float> levelOffset;
    void (*animate)(); // the form's animation
};

// revolver, blade, lotus, shifter, fullScreen, bars, circles, tdA.
std::span<const FormStep> formsInTickOrder();

inline constexpr float kBaseLevelOffset = 42.0f;

} // namespace ondaline
