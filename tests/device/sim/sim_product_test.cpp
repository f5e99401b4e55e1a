// The parts of the simulator's front end that need no program run: the demo's music, the
// console's line reading and the window's keys.
#include "device/sim/Console.h"
#include "device/sim/DemoMusic.h"
#include "device/sim/LiveKeys.h"
#include "device/sim/LiveSession.h"
#include "device/springboard/Springboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <vector>

namespace {

double rmsDb(sim::DemoMusic& music, double from, double to) {
    double sum = 0;
    int n = 0;
    for (double t = from; t < to; t += 1.0 / 44100, ++n) {
        const double s = music.sampleAt(t);
        sum += s * s;
    }
    return 10 * std::log10(sum / n + 1e-20);
}

} // namespace

// The music has loud and quiet parts the visualizer can show, and is the same on every run.
TEST(DemoMusic, HasLoudAndQuietPartsAndRepeatsExactly) {
    sim::DemoMusic music(40);
    const double intro = rmsDb(music, 0.5, 2.5), loud = rmsDb(music, 14, 18);
    const double breakdown = rmsDb(music, 21, 24), loudAgain = rmsDb(music, 28, 32);
    EXPECT_GT(loud - intro, 12);
    EXPECT_GT(loud - breakdown, 8);
    EXPECT_GT(loudAgain - breakdown, 8);
    EXPECT_LT(loud, -3) << "no clipping level";

    sim::DemoMusic a(10), b(10);
    std::vector<float> x(5000), y(5000);
    ASSERT_EQ(a.read(x.data(), x.size()), x.size());
    ASSERT_EQ(b.read(y.data(), y.size()), y.size());
    EXPECT_EQ(x, y);
}

// Lines arrive whole however the bytes are split; the end of input ends the console with the
// last unterminated line delivered.
TEST(Console, HandsOutWholeLines) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    sim::Console console(fds[0]);
    EXPECT_FALSE(console.nextLine());
    ASSERT_EQ(write(fds[1], "tap 10 ", 7), 7);
    EXPECT_FALSE(console.nextLine()) << "half a line waits";
    ASSERT_EQ(write(fds[1], "20\r\nwait 1s\nquit", 16), 16);
    EXPECT_EQ(console.nextLine(), "tap 10 20");
    EXPECT_EQ(console.nextLine(), "wait 1s");
    EXPECT_FALSE(console.nextLine());
    close(fds[1]);
    EXPECT_EQ(console.nextLine(), "quit");
    EXPECT_FALSE(console.open());
    close(fds[0]);
}

// A line longer than 64 KiB is not kept: it is handed out empty and flagged, whatever its length,
// and the lines after it arrive as usual; an unterminated one at the end of input too.
TEST(Console, DropsALineLongerThanTheLimit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    sim::Console console(fds[0]);
    const std::string chunk(48 * 1024, 'x'); // under a pipe's capacity
    for (int i = 0; i < 4; ++i) { // 192 KiB of one line
        ASSERT_EQ(write(fds[1], chunk.data(), chunk.size()), ssize_t(chunk.size()));
        EXPECT_FALSE(console.nextLine());
    }
    const std::string rest = "\nwait 1s\n" + std::string(sim::Console::kMaxLineBytes, 'y') + "\n" +
                             std::string(sim::Console::kMaxLineBytes + 1, 'z');
    std::size_t sent = 0;
    std::vector<std::pair<std::string, bool>> got;
    while (sent < rest.size()) {
        const std::size_t n = std::min<std::size_t>(32 * 1024, rest.size() - sent);
        ASSERT_EQ(write(fds[1], rest.data() + sent, n), ssize_t(n));
        sent += n;
        while (auto line = console.nextLine())
            got.emplace_back(line->substr(0, 8), console.lastLineTooLong());
    }
    close(fds[1]);
    while (auto line = console.nextLine())
        got.emplace_back(line->substr(0, 8), console.lastLineTooLong());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"", true}, {"wait 1s", false}, {"yyyyyyyy", false}, {"", true}};
    EXPECT_EQ(got, expected);
    close(fds[0]);
}

TEST(LiveKeys, KeysBecomeScriptLinesOrWindowActions) {
    springboard::Springboard host; // not booted: page 1, music off, display off
    using Kind = sim::KeyAction::Kind;
    struct Case {
        const char* key;
        Kind kind;
        const char* line;
    };
    const Case cases[] = {
        {"l", Kind::Script, "lockbutton"},
        {"h", Kind::Script, "home"},
        {"u", Kind::Script, "unlock"},
        {"k", Kind::Script, "lock"},
        {"left", Kind::Script, "page 0"},
        {"right", Kind::Script, "page 2"},
        {"m", Kind::Script, "music on"},
        {"d", Kind::Script, "display on"},
        {"r", Kind::Script, "respring"},
        {"s", Kind::Snapshot, ""},
        {"w", Kind::Video, ""},
        {"v", Kind::Script, "pref visualizer true\nrespring"},
        {"?", Kind::Help, ""},
        {"f1", Kind::Help, ""},
        {"q", Kind::Quit, ""},
        {"escape", Kind::Quit, ""},
        {"p", Kind::Settings, ""},
    };
    for (const Case& c : cases) {
        auto action = sim::keyAction(c.key, host);
        ASSERT_TRUE(action) << c.key;
        EXPECT_EQ(action->kind, c.kind) << c.key;
        EXPECT_EQ(action->line, c.line) << c.key;
    }
    EXPECT_FALSE(sim::keyAction("z", host));
    // v, f and c change the settings as the pane does: the On/Off switch (off takes "Only With
    // Music Controls" with it), the next entry of its lists (round to the first), then a
    // respring. Without the pane's lists f and c say so.
    sim::PaneChoices pane;
    pane.visualizer = true;
    pane.forms = {"bars", "circles", "random"};
    pane.colours = {"blueColor", "avgColor"};
    pane.form = "random";
    pane.colour = "blueColor";
    EXPECT_EQ(sim::keyAction("v", host, pane)->line,
              "pref visualizer false\npref onlyMusic false\nrespring");
    EXPECT_EQ(sim::keyAction("f", host, pane)->line, "pref form \"bars\"\nrespring");
    EXPECT_EQ(sim::keyAction("c", host, pane)->line, "pref tColor \"avgColor\"\nrespring");
    pane.form = "";
    EXPECT_EQ(sim::keyAction("f", host, pane)->line, "pref form \"bars\"\nrespring")
        << "an absent setting starts the list";
    EXPECT_EQ(sim::keyAction("c", host)->kind, Kind::Notice);
    // Every key the help lists does something.
    for (const auto& binding : sim::keyBindings())
        EXPECT_TRUE(sim::keyAction(binding.key, host)) << binding.key;
}

TEST(LiveStartup, OptionsBecomeTheStartupScript) {
    sim::LiveOptions o;
    EXPECT_EQ(sim::liveStartupScript(o), "mic device\nboot\n");
    o.screen = {375, 667, 3};
    o.companion = "enabled";
    o.autolock = "never";
    o.mic = {"demo", "20"};
    o.form = "tdA";
    EXPECT_EQ(sim::liveStartupScript(o), "screen 375 667 3\ncompanion \"enabled\"\n"
                                         "autolock \"never\"\nmic-demo \"20\"\nboot\npref visualizer true\n"
                                         "pref form \"tdA\"\nrespring\n");
}
