// What a person's input means to a cell of a preference list: the text a script gives
// ("on", "circles", "0.7") turned into the value the cell's control would hand its setter.
//
// - A switch takes "on"/"off" (also "yes"/"no", "true"/"false", "1"/"0", any letter case) and
//   gives the platform's boolean objects, NSNumber::yes() and NSNumber::no().
// - A list takes one of its entries, by value ("circles") or by title ("Circles"), and gives the
//   entry's value object.
// - A slider takes a decimal number within its "min" and "max" (0 and 1 when absent) and gives a
//   real number.
// - A text field (edit or secure) takes any text, as typed.
// Other cells take no value. A refusal says why, naming the accepted inputs.
#pragma once

#include "platform/preferences/PSSpecifier.h"

#include <string>
#include <variant>

namespace settings_app {

struct CellInputError {
    std::string message;
};

using CellInput = std::variant<Ref<NSObject>, CellInputError>;

[[nodiscard]] CellInput valueForInput(const PSSpecifier& specifier, const std::string& text);

} // namespace settings_app
