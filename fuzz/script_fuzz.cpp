// Arbitrary bytes into the script reader and every command's word checks, without a device: the
// text is split into commands, each goes through the command table, and every word is read the
// ways the commands read words (number, whole number, duration, the rest of the line). A script
// error is an expected answer; any crash, sanitizer report or hang is a fault.
#include "device/sim/CommandSyntax.h"
#include "device/sim/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Keeps the compiler from dropping reads whose results are not otherwise used.
volatile double sink;

template <class Read>
void tryRead(Read read) {
    try {
        sink = static_cast<double>(read());
    } catch (const sim::ScriptError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<sim::Command> script;
    try {
        script = sim::parseScript(text, "fuzz.txt");
    } catch (const sim::ScriptError&) {
        return 0;
    }
    for (const sim::Command& c : script) {
        try {
            sim::checkSyntax(c);
        } catch (const sim::ScriptError&) {
        }
        sink = static_cast<double>(sim::isCommandName(c.name));
        for (std::size_t i = 0; i < c.size(); ++i) {
            tryRead([&] { return c.number(i); });
            tryRead([&] { return c.integer(i); });
            tryRead([&] {
                std::size_t used = 0;
                const double seconds = c.duration(i, &used);
                return seconds + static_cast<double>(used);
            });
            sink = static_cast<double>(c.rest(i).size());
            if (auto t = sim::parseIso8601(c.text(i))) sink = *t;
        }
        // The reader's own quoting must read back as the word it quoted.
        if (c.size() > 0) {
            const std::string again = "x " + sim::quoteWord(c.words[0].text);
            auto back = sim::parseScript(again, "again");
            if (back.size() != 1 || back[0].words.size() != 1 ||
                back[0].words[0].text != c.words[0].text)
                __builtin_trap();
        }
    }
    return 0;
}
