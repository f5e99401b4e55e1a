// The words of every script command, checked without a device: one table entry per command with
// the step that reads its words. The simulator runs that step before it runs a command, so a word
// out of shape (a missing word, a number that is not one, a duration longer than a simulated year,
// a keyword that is not offered) is a `FILE:LINE` error before the phone is touched, and a script
// with such a line fails before its first command runs. What only the device can tell (no alert is
// showing, no such file) stays with the command itself.
//
// The script reader's fuzz target runs the reader and this table alone.
#pragma once

#include "device/sim/Script.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Throws the command's ScriptError when its words do not fit its command, or when there is no
// such command.
void checkSyntax(const Command& command);
// Every line of a script, in order: the first misfit throws.
void checkSyntax(const std::vector<Command>& script);
[[nodiscard]] bool isCommandName(std::string_view name);
// "unknown command 'x'", with the nearest command's name when one is a near miss.
[[nodiscard]] std::string unknownCommandMessage(const std::string& name);
// The choice nearest to `name` when it is a near miss (at most two edits), else "".
[[nodiscard]] std::string nearestChoice(std::string_view name,
                                        const std::vector<std::string>& choices);

// "2026-12-18T13:00:00Z", "2026-12-18T13:00:00+01:00" or "2026-12-18 13:00:00" (UTC), as seconds
// since 1970.
std::optional<double> parseIso8601(const std::string& text);

} // namespace sim
