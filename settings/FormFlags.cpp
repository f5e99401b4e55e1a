#include "settings/FormFlags.h"

#include "platform/foundation/Random.h"
#include "settings/Preferences.h"

namespace ondaline {

namespace {
std::array<bool, kFormCount> formFlags{};
} // namespace

bool& formFlag(Form form) {
    return formFlags[static_cast<std::size_t>(form)];
}

void updateFormFlags() {
    for (const FormInfo& info : kForms)
        if (prefEquals("form", info.name)) formFlag(info.form) = true;
}

void updateRandomFormFlag() {
    if (!prefEquals("form", "random")) return;
    formFlag(kRandomPickOrder[foundation::arc4random() & 7]) = true;
}

void resetFormFlags() {
    formFlags.fill(false);
}

} // namespace ondaline
