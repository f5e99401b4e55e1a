#include "meter/Forms.h"

#include "meter/BarsForm.h"
#include "meter/BladeForm.h"
#include "meter/CirclesForm.h"
#include "meter/FullScreenForm.h"
#include "meter/LotusForm.h"
#include "meter/RevolverForm.h"
#include "meter/ShifterForm.h"
#include "meter/TdAForm.h"
#include "settings/FormFlags.h"

namespace ondaline {

std::span<const FormStep> formsInTickOrder() {
    static const FormStep steps[] = {
        {"revolver", &revolverForm, 55.0f, animateRevolver},
        {"blade", &bladeForm, 60.0f, animateBlade},
        {"lotus", &lotusForm, 60.0f, animateLotus},
        {"shifter", &shifterForm, 60.0f, animateShifter},
        {"fullScreen", &fScreenForm, 55.0f, animateFullScreen},
        {"bars", &barsForm, std::nullopt, animateBars},
        {"circles", &circleForm, std::nullopt, animateCircles},
        {"tdA", &tdA, 52.0f, animateTdA},
    };
    return steps;
}

} // namespace ondaline
