// Every script in examples/ runs, in a fresh working folder with an out/ folder, and exits 0.
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs while the tests are being registered, so a script added to the folder becomes a test of its
// own without a change here.
std::vector<std::string> exampleScripts() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(ONDALINE_SOURCE_DIR) / "examples"))
        if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    // Directory iteration has no specified order; sorting keeps the test order the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

class Example : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(Example, Runs) {
    simtest::SimTool tool;
    std::filesystem::create_directories(tool.file("out"));
    const auto script = std::filesystem::path(ONDALINE_SOURCE_DIR) / "examples" / GetParam();
    auto r = tool.run("run '" + script.string() + "' --quiet");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // The folder was created empty above, so any entry in it came from this run.
    EXPECT_FALSE(std::filesystem::is_empty(tool.file("out"))) << "an example shows its result";
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, testing::ValuesIn(exampleScripts()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param.substr(0, param.param.find(".."));
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique: a-b and a_b would both become a_b and clash.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });
