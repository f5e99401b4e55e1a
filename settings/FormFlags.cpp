#include "settings/FormFlags.h"

#include "settings/Preferences.h"

namespace ondaline {

bool barsForm = false;
bool fScreenForm = false;
bool circleForm = false;
bool shifterForm = false;
bool lotusForm = false;
bool bladeForm = false;
bool revolverForm = false;
bool tdA = false;

void updateFormFlags() {
    struct Entry {
        const char* name;
        bool* flag;
    };
    static const Entry table[] = {
        {"bars", &barsForm},       {"fullScreen", &fScreenForm}, {"circles", &circleForm},
        {"shifter", &shifterForm}, {"lotus", &lotusForm},        {"blade", &bladeForm},
        {"revolver", &revolverForm}, {"tdA", &tdA},
    };
    for (const auto& e : table)
        if (prefEquals("form", e.name)) *e.flag = true;
}

void resetFormFlags() {
    fScreenForm = barsForm = circleForm = shifterForm = false;
    lotusForm = bladeForm = revolverForm = tdA = false;
}

} // namespace ondaline
