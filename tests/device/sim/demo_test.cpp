// `ondaline-sim demo`: a short version of the built-in demo, checked as a person would check the
// files it prints.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <cstdlib>

using simtest::SimTool;

TEST(Demo, WritesTheVideoAndTheContactSheetAndPrintsTheirPaths) {
    SimTool tool;
    auto r = tool.run("demo --out show --seconds 4 --fps 10 --quiet");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.out, "show/demo.mp4\nshow/forms.png\n");
    const auto video = tool.file("show/demo.mp4");
    EXPECT_EQ(simtest::probe(video, "v:0", "codec_name"), "h264");
    EXPECT_EQ(simtest::probe(video, "v:0", "width"), "640");
    EXPECT_EQ(simtest::probe(video, "v:0", "height"), "1136");
    EXPECT_EQ(simtest::probe(video, "a:0", "codec_name"), "aac");
    EXPECT_NEAR(std::strtod(simtest::probe(video, "format", "duration").c_str(), nullptr), 4.0,
                1.0);
    // Eight half-size frames, four a row, each with its label band under it.
    const auto [w, h] = simtest::pngSize(tool.file("show/forms.png"));
    EXPECT_EQ(w, 12 + 4 * (320 + 12));
    EXPECT_EQ(h, 12 + 2 * (568 + 36 + 12));
}

TEST(Demo, AnOutFolderThatCannotBeMadeIsOneClearError) {
    SimTool tool;
    tool.write("blocker", "a file where the folder should be");
    auto r = tool.run("demo --out blocker/inside --seconds 4 --quiet");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("ondaline-sim demo: cannot make 'blocker/inside'"), std::string::npos)
        << r.errors;
    EXPECT_EQ(r.out, "");
}
