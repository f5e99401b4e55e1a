#include "device/sim/Script.h"

#include <gtest/gtest.h>

using sim::parseScript;
using sim::ScriptError;

TEST(Script, SplitsWordsQuotesAndComments) {
    auto cmds = parseScript("# setup\n\nscreen 375 667 2\n  pref form \"a \\\"b\\\"\"  # note\n"
                            "notification \"New mail\"\r\n",
                            "s.txt");
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].name, "screen");
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[0].integer(1), 667);
    EXPECT_EQ(cmds[1].text(1), "a \"b\"");
    EXPECT_TRUE(cmds[1].words[1].quoted);
    EXPECT_FALSE(cmds[1].words[0].quoted);
    EXPECT_EQ(cmds[2].rest(0), "New mail");
}

TEST(Script, ReadsDurations) {
    struct Case {
        const char* line;
        double seconds;
        std::size_t used;
    };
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
            if (cmd.name == "wait") (void)cmd.duration(0);
            else if (cmd.name == "screen") (void)cmd.number(0);
            else (void)cmd.integer(0);
            ADD_FAILURE() << text;
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_THROW(parseScript("pref form \"open", "s.txt"), ScriptError);
    EXPECT_THROW(sim::loadScript("/nonexistent/script.txt"), ScriptError);
}
