#include "meter/Forms.h"

#include "meter/BarsForm.h"
#include "meter/BladeForm.h"
#include "meter/CirclesForm.h"
#include "meter/FullScreenForm.h"
#include "meter/LotusForm.h"
#include "meter/PageOffset.h"
#include "meter/RevolverForm.h"
#include "meter/ShifterForm.h"
#include "meter/TdAForm.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

#include <algorithm>

namespace ondaline {

namespace {

using Animation = void (*)(const FormRun&);

// Each form's animation, in the order of the form list (settings/FormList.h).
constexpr std::array<Animation, kFormCount> kAnimations = [] {
    std::array<Animation, kFormCount> a{};
    a[static_cast<std::size_t>(Form::fullScreen)] = animateFullScreen;
    a[static_cast<std::size_t>(Form::bars)] = animateBars;
    a[static_cast<std::size_t>(Form::circles)] = animateCircles;
    a[static_cast<std::size_t>(Form::shifter)] = animateShifter;
    a[static_cast<std::size_t>(Form::lotus)] = animateLotus;
    a[static_cast<std::size_t>(Form::blade)] = animateBlade;
    a[static_cast<std::size_t>(Form::revolver)] = animateRevolver;
    a[static_cast<std::size_t>(Form::tdA)] = animateTdA;
    return a;
}();
static_assert(std::ranges::none_of(kAnimations, [](Animation a) { return a == nullptr; }),
              "every form of the list has its animation");

} // namespace

void animateForm(Form form, const FormRun& run) {
    kAnimations[static_cast<std::size_t>(form)](run);
}

void runFormTick(LevelRecorder& source, CGSize area) {
    loadPreferences();
    rt::send(source.recorder, &AVAudioRecorder::updateMeters);
    updateFormFlags();
    source.level = source.averagePower() + kBaseLevelOffset;
    const double pageOffset = pageOffsetX0();
    for (Form form : kTickOrder) {
        if (!formFlag(form)) continue;
        if (const auto offset = formInfo(form).levelOffset)
            source.level = source.averagePower() + *offset;
        animateForm(form, {source.level, area, pageOffset});
    }
}

} // namespace ondaline
