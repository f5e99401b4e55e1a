/*
 * Checks how script text becomes commands and how words are refused. parseScript only splits text
 * into named commands with a line number, and a word gets its type when duration, number or
 * integer is called on it. checkSyntax holds a whole parsed script against the command table, so
 * shape errors surface before anything runs. Both kinds of failure are ScriptErrors whose text
 * begins with file and line, and the tests compare that text in full. The last test ties the
 * simulator's settings lists to the pane's property list.
 */
#include "device/sim/CommandSyntax.h"
#include "device/sim/Script.h"
#include "device/sim/SettingsKeys.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using sim::parseScript;
using sim::ScriptError;

TEST(Script, SplitsWordsQuotesAndComments) {
    auto cmds = parseScript("# setup\n\nscreen 375 667 2\n  pref form \"a \\\"b\\\"\"  # note\n"
                            "notification \"New mail\"\r\n",
                            "s.txt");
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].name, "screen");
    EXPECT_EQ(cmds[0].line, 3);
    // Arguments are numbered from 0 after the command name, so 375 is 0 and 667 is 1.
    EXPECT_EQ(cmds[0].integer(1), 667);
    EXPECT_EQ(cmds[1].text(1), "a \"b\"");
    // The words list leaves out the name too: words[0] is the bare form, words[1] the quoted text,
    // whose escaped inner quotes are kept as characters.
    EXPECT_TRUE(cmds[1].words[1].quoted);
    EXPECT_FALSE(cmds[1].words[0].quoted);
    // The quotes and the carriage return of the "\r\n" ending are both gone from the text.
    EXPECT_EQ(cmds[2].rest(0), "New mail");
}

TEST(Script, ReadsDurations) {
    struct Case {
        const char* line;
        double seconds;
        std::size_t used;
    };
    // A tick is 0.02 s, so 50 ticks make 1.0 s. The last column is how many words the duration
    // took: "1.5s" is one, while "50 ticks" is two, which tells a caller where the next argument
    // starts.
    const Case cases[] = {
        {"wait 1.5s", 1.5, 1}, {"wait 200ms", 0.2, 1}, {"wait 50 ticks", 1.0, 2},
        {"wait 1 tick", 0.02, 2}, {"wait 0s", 0.0, 1},
    };
    for (const auto& c : cases) {
        auto cmd = parseScript(c.line, "d")[0];
        std::size_t used = 0;
        EXPECT_DOUBLE_EQ(cmd.duration(0, &used), c.seconds) << c.line;
        EXPECT_EQ(used, c.used) << c.line;
    }
}

TEST(Script, ErrorsNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"\n\nwait soon", "s.txt:3: 'soon' is not a duration (1.5s, 200ms or N ticks)"},
        {"wait -1s", "s.txt:1: '-1s' is not a duration (1.5s, 200ms or N ticks)"},
        {"screen 3x0 5", "s.txt:1: '3x0' is not a number"},
        {"page 1.5", "s.txt:1: '1.5' is not a whole number"},
    };
    for (const auto& [text, message] : cases) {
        try {
            auto cmd = parseScript(text, "s.txt").at(0);
            // Parsing accepts these texts; the error comes from the typed accessor, so each
            // command is sent to the one its case is about.
            if (cmd.name == "wait") (void)cmd.duration(0);
            else if (cmd.name == "screen") (void)cmd.number(0);
            else (void)cmd.integer(0);
            // Reached only if nothing was thrown. It records a failure without throwing, so the
            // remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // An unclosed quote is refused while splitting, before any accessor is called.
    EXPECT_THROW(parseScript("pref form \"open", "s.txt"), ScriptError);
    EXPECT_THROW(sim::loadScript("/nonexistent/script.txt"), ScriptError);
}

// Every line's words are checked by the command table alone, without a device; the message names
// the file and line.
TEST(CommandSyntax, RejectsWordsOutOfShape) {
    // The limit is 365 days, 31536000 s, applied after the unit: 3.2e10ms is 32000000 s and is too
    // long. 1e300 still fits a double and meets the limit, while 1e400 overflows one and is
    // reported as not a number.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1e300s", "s.txt:1: '1e300s' is longer than a simulated year"},
        {"wait 1e300 ticks", "s.txt:1: '1e300 ticks' is longer than a simulated year"},
        {"wait 3.2e10ms", "s.txt:1: '3.2e10ms' is longer than a simulated year"},
        {"press 10 20 1e300s", "s.txt:1: '1e300s' is longer than a simulated year"},
        {"drag 1 2 3 4 1e9s", "s.txt:1: '1e9s' is longer than a simulated year"},
        {"wait 1s later", "s.txt:1: usage: wait 1.5s | 200ms | N ticks"},
        {"tap 10", "s.txt:1: usage: tap X Y"},
        {"tap 10 1e400", "s.txt:1: '1e400' is not a number"},
        {"display dim", "s.txt:1: usage: display on|off"},
        {"lockbutton twice", "s.txt:1: usage: lockbutton"},
        {"mic levels 1:-20 2", "s.txt:1: '2' is not SECONDS:DBFS"},
        {"mic levels :-20", "s.txt:1: ':-20' is not SECONDS:DBFS"},
        {"mic file a.wav forever", "s.txt:1: usage: mic file PATH [loop]"},
        {"clock 2026-12-18T13:00:00+01", "s.txt:1: '2026-12-18T13:00:00+01' is not a date like "
                                         "2026-12-18T13:00:00Z"},
        {"video start v.mp4 0", "s.txt:1: the frame rate must be between 1 and 120"},
        {"loglines 0", "s.txt:1: usage: loglines N (N at least 1)"},
        {"fly away", "s.txt:1: unknown command 'fly' (did you mean 'ls'?); the commands are "
                     "listed in ondaline-sim(1)"},
        {"idiom tablet", "s.txt:1: usage: idiom phone|pad"},
    };
    for (const auto& [text, message] : cases) {
        try {
            sim::checkSyntax(parseScript(text, "s.txt"));
            ADD_FAILURE() << text;
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // The longest durations still accepted, and commands that take free text.
    EXPECT_NO_THROW(sim::checkSyntax(parseScript(
        "wait 31536000s\nwait 1000000 ticks\nnotification\nnotification a \"b c\"\n"
        "caption\nalert-type\nmic levels 1:-20 0.5:-3\nclock 2026-12-18T13:00:00-05:30\n",
        "s.txt")));
}

TEST(CommandSyntax, ReadsIsoDates) {
    EXPECT_EQ(sim::parseIso8601("2026-12-18T13:00:00Z"), 1797598800.0);
    // The offset is subtracted: 14:30 at +01:30 is 13:00 UTC, the same instant as the line above.
    EXPECT_EQ(sim::parseIso8601("2026-12-18T14:30:00+01:30"), 1797598800.0);
    // A space may replace the T, a missing zone means UTC, and the half second is kept. One half
    // is exact in binary, so plain equality holds.
    EXPECT_EQ(sim::parseIso8601("2026-12-18 13:00:00.5"), 1797598800.5);
    // A short offset is read as far as it goes (it once sent the reader past the end).
    EXPECT_EQ(sim::parseIso8601("2026-12-18T14:02:00+1:2"), 1797598800.0);
    // Refused are a date without a time, an offset with hours but no minutes, and text after the
    // Z.
    for (const char* bad : {"2026-12-18", "2026-12-18T13:00:00+1", "2026-12-18T13:00:00Zx"})
        EXPECT_FALSE(sim::parseIso8601(bad)) << bad;
}

// `mic levels` reads its steps with the one parser the table checks them with: a step the table
// accepts is the step the microphone plays, and every other word is refused.
TEST(CommandSyntax, ReadsLevelStepsStrictly) {
    // Both ends of the time range are inclusive: 0 s and a full 31536000 s pass.
    const std::pair<const char*, sim::LevelStepWord> good[] = {
        {"1:-20", {1, -20}}, {"0.5:-3", {0.5, -3}}, {"0:0", {0, 0}}, {"31536000:-160", {31536000, -160}},
    };
    for (const auto& [word, step] : good) {
        const auto read = sim::parseLevelStep(word);
        ASSERT_TRUE(read) << word;
        EXPECT_EQ(read->seconds, step.seconds) << word;
        EXPECT_EQ(read->dbfs, step.dbfs) << word;
    }
    // The last word is one second over the limit. The nan and inf words matter because C library
    // number parsing reads them as numbers, and nan compares false with either bound.
    for (const char* bad : {"1", ":-20", "1:", "x:-20", "1:-20x", "1:-20:3", "-1:-20", "nan:-20",
                            "1:inf", "1:nan", "31536001:-20"})
        EXPECT_FALSE(sim::parseLevelStep(bad)) << bad;
}

// The file is read a command at a time and can be read again from the start, with the same line
// numbers and one shared file name.
TEST(ScriptReader, ReadsAFileTwice) {
    const auto path = std::filesystem::temp_directory_path() / "ondaline-script-reader.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(path) << "boot\n\n# quiet\nwait 1s\r\nnotification \"a b\"\n";
    auto reader = sim::ScriptReader::fromFile(path.string());
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<sim::Command> seen;
        // The same Command is refilled by each call, so a copy is stored; next returns false at
        // the end of the file.
        for (sim::Command c; reader.next(c);) seen.push_back(c);
        ASSERT_EQ(seen.size(), 3u) << pass;
        EXPECT_EQ(seen[1].name, "wait");
        EXPECT_EQ(seen[1].line, 4);
        EXPECT_EQ(seen[2].text(0), "a b");
        EXPECT_EQ(seen[0].file, seen[2].file);
        EXPECT_EQ(seen[2].error("x").what(), path.string() + ":5: x");
        // Without this the second pass would start at the end of the file and find no commands.
        reader.rewind();
    }
    std::filesystem::remove(path);
}

// The simulator's list of the settings the add-on and the pane read (for its warnings) is the
// pane's own: every key of the pane's specifier file, and its Form and Colour lists, exactly.
TEST(SettingsKeys, AreThoseThePaneOffers) {
    std::ifstream in(ONDALINE_SOURCE_DIR "/prefs/OndalinePreferences.plist", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // This Ref keeps the parsed tree alive for the plain pointers taken from it below.
    Ref<NSDictionary> specifiers = cast<NSDictionary>(foundation::plist::parse(bytes));
    ASSERT_TRUE(specifiers);
    auto* items = cast<NSArray>(specifiers->objectForKey("items"));
    ASSERT_TRUE(items);
    std::vector<std::string> known;
    for (const sim::SettingsKey& k : sim::settingsKeys())
        known.push_back(k.key);
    // Counts the lists really compared, so a pane file without form or tColor fails at the end
    // instead of passing unchecked.
    std::size_t lists = 0;
    for (std::size_t i = 0; i < items->count(); ++i) {
        auto* item = cast<NSDictionary>(items->objectAtIndex(i));
        auto* key = item ? cast<NSString>(item->objectForKey("key")) : nullptr;
        // Items without a string key have no setting to look up.
        if (!key) continue;
        EXPECT_NE(std::find(known.begin(), known.end(), key->string()), known.end())
            << key->string();
        // The pane's own default, where it is a string, is a value nobody warns about.
        auto* fallback = cast<NSString>(item->objectForKey("default"));
        // "1" stands in when the default is absent or not a string.
        EXPECT_EQ(sim::preferenceWarning(key->string(), fallback ? fallback->string() : "1"), "")
            << key->string();
        auto* valid = cast<NSArray>(item->objectForKey("validValues"));
        if (!valid) continue;
        std::vector<std::string> values;
        for (std::size_t k = 0; k < valid->count(); ++k)
            values.push_back(cast<NSString>(valid->objectAtIndex(k))->string());
        if (key->string() == "form") {
            // Vector equality includes order, so the names must also come in the pane's sequence.
            EXPECT_EQ(values, sim::formNames());
            ++lists;
        }
        if (key->string() == "tColor") {
            EXPECT_EQ(values, sim::colourNames());
            ++lists;
        }
    }
    EXPECT_EQ(lists, 2u) << "the pane's Form and Colour lists";
}
