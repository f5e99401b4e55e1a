#include "meter/CheckPeak.h"

#include "meter/Forms.h"
#include "meter/MeterState.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

namespace ondaline {

void checkPeak(id, SEL) {
    loadPreferences();
    rt::send(recorder, &AVAudioRecorder::updateMeters);
    updateFormFlags();
    meter = rt::send(recorder, &AVAudioRecorder::averagePowerForChannel, 0u) + kBaseLevelOffset;
    for (const FormStep& form : formsInTickOrder()) {
        if (!*form.flag) continue;
        if (form.levelOffset)
            meter = rt::send(recorder, &AVAudioRecorder::averagePowerForChannel, 0u) +
                    *form.levelOffset;
        if (form.animate) form.animate();
    }
}

} // namespace ondaline
