#include "meter/Forms.h"

#include "meter/BarsForm.h"
#include "settings/FormFlags.h"

namespace ondaline {

std::span<const FormStep> formsInTickOrder() {
    static const FormStep steps[] = {
        {"revolver", &revolverForm, 55.0f, nullptr},
        {"blade", &bladeForm, 60.0f, nullptr},
        {"lotus", &lotusForm, 60.0f, nullptr},
        {"shifter", &shifterForm, 60.0f, nullptr},
        {"fullScreen", &fScreenForm, 55.0f, nullptr},
        {"bars", &barsForm, std::nullopt, animateBars},
        {"circles", &circleForm, std::nullopt, nullptr},
        {"tdA", &tdA, 52.0f, nullptr},
    };
    return steps;
}

} // namespace ondaline
