/*
 * Runs one animation tick: settings, meter and form flags are refreshed first, then each flagged
 * form gets its level and its animation is looked up and called. The level is stored in the
 * recorder, so it carries over from one form to the next and outlives the tick.
 */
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

namespace ondaline {

namespace {

using Animation = void (*)(const FormRun&);

// Each form's animation. The switch names every form of the list (settings/FormList.h): a form
// added there without its animation is a warning, and the build treats warnings as errors.
Animation animationOf(Form form) {
    switch (form) {
    case Form::fullScreen:
        return animateFullScreen;
    case Form::bars:
        return animateBars;
    case Form::circles:
        return animateCircles;
    case Form::shifter:
        return animateShifter;
    case Form::lotus:
        return animateLotus;
    case Form::blade:
        return animateBlade;
    case Form::revolver:
        return animateRevolver;
    case Form::tdA:
        return animateTdA;
    }
    // Reached only for a value outside the enumeration; animateForm then does nothing.
    return nullptr;
}

} // namespace

void animateForm(Form form, const FormRun& run) {
    if (Animation animate = animationOf(form)) animate(run);
}

void runFormTick(LevelRecorder& source, CGSize area) {
    loadPreferences();
    // averagePower returns what this refresh measured, so it has to come before the first level is
    // computed.
    rt::send(source.recorder, &AVAudioRecorder::updateMeters);
    updateFormFlags();
    source.level = source.averagePower() + kBaseLevelOffset;
    const double pageOffset = pageOffsetX0();
    for (Form form : kTickOrder) {
        if (!formFlag(form)) continue;
        // An offset replaces the level instead of adding to it: at -30 dB the base level is 12, an
        // offset of 50 makes it 20, and a following form without an offset also gets 20.
        if (const auto offset = formInfo(form).levelOffset)
            source.level = source.averagePower() + *offset;
        animateForm(form, {source.level, area, pageOffset});
    }
}

} // namespace ondaline
