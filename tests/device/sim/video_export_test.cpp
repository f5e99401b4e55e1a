// `video start` / `video stop` through `ondaline-sim run`: what the MP4 holds, and what is left
// behind when a run fails.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using simtest::SimTool;

namespace {

// strtod gives 0 for text that starts with no number, so an empty answer from the probe fails the
// comparison below instead of throwing as std::stod would.
double number(const std::string& s) {
    return std::strtod(s.c_str(), nullptr);
}

// Looks at the tool's folder itself and not at folders inside it. The last extension alone
// decides: v.mp4.part counts, v.mp4 does not.
bool leftovers(const SimTool& tool) {
    for (const auto& e : std::filesystem::directory_iterator(tool.dir()))
        if (e.path().extension() == ".part") return true;
    return false;
}

} // namespace

// A red wallpaper turned blue one second into a two-second recording: frame 49 is the last red
// one, frame 50 the first blue one, and the sound track is the microphone's -20 dBFS tone.
TEST(VideoExport, FramesAndSoundFollowTheSession) {
    SimTool tool;
    tool.write("s.txt", "screen 320 568 2\n"
                        "mic tone 440 -20\n"
                        "wallpaper color 1 0 0\n"
                        "boot\n"
                        "video start clip.mp4 50\n"
                        "wait 1s\n"
                        "wallpaper color 0 0 1\n"
                        "wait 1s\n"
                        "video stop\n");
    auto r = tool.run("run s.txt");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.errors, "") << "no progress line when standard error is not a terminal";
    const auto clip = tool.file("clip.mp4");
    EXPECT_EQ(simtest::probe(clip, "v:0", "codec_name"), "h264");
    EXPECT_EQ(simtest::probe(clip, "v:0", "pix_fmt"), "yuv420p");
    // The script's screen is 320 by 568 at scale 2, so the video is 640 by 1136 pixels.
    EXPECT_EQ(simtest::probe(clip, "v:0", "width"), "640");
    EXPECT_EQ(simtest::probe(clip, "v:0", "height"), "1136");
    EXPECT_EQ(simtest::probe(clip, "v:0", "r_frame_rate"), "50/1");
    // Two waits of one second at 50 frames a second make 2 × 50 = 100 frames.
    EXPECT_EQ(simtest::probe(clip, "v:0", "nb_frames"), "100");
    EXPECT_EQ(simtest::probe(clip, "a:0", "codec_name"), "aac");
    // AAC stores sound in blocks of 1024 samples, so the track need not end at exactly two
    // seconds.
    EXPECT_NEAR(number(simtest::probe(clip, "a:0", "duration")), 2.0, 0.05);

    // A point of bare wallpaper, left of the middle.
    const auto red = simtest::framePixel(clip, 49, 8, 760);
    const auto blue = simtest::framePixel(clip, 50, 8, 760);
    // Limits rather than exact values, since H.264 is lossy and the change to YUV shifts a pure
    // red or blue a little.
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.b, 60);
    EXPECT_GT(blue.b, 200);
    EXPECT_LT(blue.r, 60);

    // volumedetect reports in ffmpeg's log at the info level, which goes to standard error; hence
    // "-v info" and the redirection. The null output discards the decoded sound.
    const std::string volume = testsupport::capture("ffmpeg -v info -i '" + clip.string() +
                                                    "' -map 0:a -af volumedetect -f null - 2>&1");
    std::smatch m;
    // Fatal on no match, because std::stod on an empty group would throw.
    ASSERT_TRUE(std::regex_search(volume, m, std::regex("mean_volume: (-?[0-9.]+) dB"))) << volume;
    EXPECT_NEAR(std::stod(m[1]), -20, 1.5);
}

// A script that ends while recording completes the video at its end.
TEST(VideoExport, TheEndOfTheScriptCompletesARecording) {
    SimTool tool;
    tool.write("s.txt", "boot\nvideo start end.mp4 25\nwait 1s\n");
    auto r = tool.run("run s.txt --quiet");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // One wait of a second at 25 frames a second, with no "video stop" in the script.
    EXPECT_EQ(simtest::probe(tool.file("end.mp4"), "v:0", "nb_frames"), "25");
    EXPECT_FALSE(leftovers(tool));
}

TEST(VideoExport, BadCommandsFailWithoutLeavingAVideo) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"boot\nvideo start v.mp4\nwait 300ms\nbogus\n", "s.txt:4: unknown command 'bogus'"},
        {"boot\nvideo stop\n", "s.txt:2: no video is being recorded"},
        {"boot\nvideo start s.txt/v.mp4\n", "s.txt:2: cannot make the folder 's.txt'"},
        {"boot\nvideo start v.mp4 0\n", "s.txt:2: the frame rate must be between 1 and 120"},
        {"boot\nvideo start v.mp4\nvideo start w.mp4\n", "s.txt:3: a video is being recorded"},
        {"boot\nvideo rewind\n", "s.txt:2: usage: video start FILE [FPS] | video stop"},
    };
    for (const Case& c : cases) {
        // A new tool for each case, so that the checks for leftovers start from a folder holding
        // just the script.
        SimTool tool;
        tool.write("s.txt", c.script);
        auto r = tool.run("run s.txt");
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(tool.file("v.mp4"))) << c.script;
        EXPECT_FALSE(leftovers(tool)) << c.script;
    }
}

// On a terminal the export shows a progress line; --quiet silences it.
TEST(VideoExport, ProgressLineOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    SimTool tool;
    tool.write("s.txt", "boot\nvideo start p.mp4 25\nwait 2s\nvideo stop\n");
    const std::string sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";
    for (bool quiet : {false, true}) {
        // script(1) runs the command on a pseudo-terminal, which makes standard error a terminal
        // although the test captures the output. The typescript it would keep goes to /dev/null.
        const std::string shown =
            testsupport::capture("cd '" + tool.dir().string() + "' && script -qec '" + sim +
                                 " run s.txt" + (quiet ? " --quiet" : "") + "' /dev/null");
        if (quiet) {
            EXPECT_EQ(shown.find("frames"), std::string::npos) << shown;
        } else {
            EXPECT_NE(shown.find("100%"), std::string::npos) << shown;
            // Two seconds at 25 frames a second.
            EXPECT_NE(shown.find("50 frames"), std::string::npos) << shown;
            EXPECT_NE(shown.find("x real time"), std::string::npos) << shown;
        }
    }
}
