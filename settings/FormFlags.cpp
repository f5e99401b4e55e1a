/*
 * Keeps one boolean per form in an array indexed by the enumerator's value, which works because
 * Form and kForms expand the same list.
 */
#include "settings/FormFlags.h"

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

void resetFormFlags() {
    formFlags.fill(false);
}

} // namespace ondaline
