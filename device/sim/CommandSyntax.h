// The one table of script commands. Each entry carries the command's name, its usage, how many
// words it takes after its name, the step that checks what else its words must be (numbers,
// keywords, a duration), and its handler, which runs it on the device.
//
// The words are checked by the table alone, without a device: a word out of shape (a missing
// word, a number that is not one, a duration longer than a simulated year, a keyword that is not
// offered) is a `FILE:LINE` error before the phone is touched, and a script with such a line fails
// before its first command runs. A handler then reads the words as they are and checks nothing
// the table did; what only the device can tell (no alert is showing, no such file) stays with it.
//
// The entries, with their words and checks, are written once, in CommandSyntax.cpp; the simulator
// keeps a copy of the table and each command family attaches its handlers to their entries by
// name. The script reader's fuzz target runs the reader and the table's checks alone.
#pragma once

#include "device/sim/Script.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Simulator;

// Runs a command whose words the table has checked, or throws the command's error for what only
// the device can tell.
using CommandHandler = std::function<void(Simulator&, const Command&)>;

struct CommandEntry {
    std::string_view name;
    const char* usage;
    std::size_t minWords, maxWords;
    // What else the words must be, given the entry's usage for its message; none for names,
    // paths and titles, for which the word count is enough.
    void (*checkWords)(const Command&, const char* usage) = nullptr;
    // None: a command of the live window only (its session attaches it), refused by `run`.
    CommandHandler run;
};

class CommandTable {
public:
    // Every command with its words and checks, and no handler yet.
    CommandTable();

    // Attaches `run` to the entry `name`, replacing an earlier handler (the live window's
    // `clock`). A name the table lacks is a std::logic_error: a command gets its entry first.
    void setHandler(std::string_view name, CommandHandler run);
    // The entry of `command` once its words fit it; the command's ScriptError when they do not,
    // or when there is no such command.
    const CommandEntry& check(const Command& command) const;
    // The entry named `name`, or null.
    [[nodiscard]] const CommandEntry* find(std::string_view name) const;

private:
    std::vector<CommandEntry> entries_;
};

// The table without handlers, for the checks alone.
const CommandTable& commandTable();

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

// A step of `mic levels`, "SECONDS:DBFS": a duration of 0 up to a simulated year, then a finite
// level, each a number with nothing around it; nothing for any other word.
struct LevelStepWord {
    double seconds;
    double dbfs;
};
std::optional<LevelStepWord> parseLevelStep(const std::string& word);

} // namespace sim
