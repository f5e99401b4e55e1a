// The eight forms on the simulated lock screen, driven through `ondaline-sim run` scripts: where
// each form's elements are put in the host, companion music and companion page placements, which
// forms the "random" setting builds for a seed, and a snapshot of every form.
#include "tests/device/sim/SimRun.h"

#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;
using simtest::SimRun;

namespace {

constexpr double W = 320, H = 568;
constexpr double kLevel = 12;     // -30 dBFS + 42: what the bars' ticks leave for the next build
constexpr double c = 22, c2 = 11; // the size unit: 320 / 14, and half of it

// In the order of the random pick.
const std::array<const char*, 8> kForms = {"bars",  "fullScreen", "circles",  "shifter",
                                           "lotus", "blade",      "revolver", "tdA"};

enum class Placement { host, music, page };

using Rect = std::array<double, 4>;

Rect standardized(double x, double y, double w, double h) {
    return {w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h)};
}

double barHeight(int k, double m) {
    const double divisor[13] = {25, 25, 24, 24, 23, 24, 24, 25, 25, 25, 25, 25, 25};
    const double multiple[13] = {1, 1, 2, 2, 3, 3, 4, 3, 3, 2, 2, 1, 1};
    return (k % 2 == 0 ? -1 : 1) * (H / divisor[k] + multiple[k] * m);
}

// The frames the placement leaves a form's elements with when it was built at level m.
std::vector<Rect> placedFrames(const std::string& form, Placement placement, double m) {
    const double shift = placement == Placement::page ? W : 0;
    const double cx = W / 2, cy = H / 2;
    std::vector<Rect> r;
    if (form == "fullScreen") {
        r.push_back({shift, H - 11 * m, W, 2 * H});
    } else if (form == "bars") {
        for (int k = 0; k < 13; ++k)
            r.push_back(standardized(shift + k * W / 13, cy, W / 13, barHeight(k, m)));
    } else if (form == "circles") {
        if (placement == Placement::host) {
            r = {standardized(cx, cy, c + m, c + m), standardized(cx, cy, -(c - m), -(c - m)),
                 standardized(cx, cy, -(c - m), c - m), standardized(cx, cy, c - m, -(c - m))};
        } else {
            const double s = 5 * m + c;
            r = {standardized(shift + cx + m, cy + m, s, s),
                 standardized(shift + cx - m, cy - m, -s, -s),
                 standardized(shift + cx - m, cy + m, -s, s),
                 standardized(shift + cx + m, cy - m, s, -s)};
        }
    } else if (form == "shifter") {
        // Centred when built; the companion placements put the corner on the point instead.
        const Rect e = placement == Placement::host ? Rect{cx - c2 / 2, cy - c / 2, c2, c}
                                                    : Rect{shift + cx, cy, c2, c};
        r.assign(4, e);
    } else if (form == "lotus") {
        const Rect lying{cx - c / 2, cy - c2 / 2, c, c2}, upright{cx - c2 / 2, cy - c / 2, c2, c},
            disc{cx - c / 2, cy - c / 2, c, c};
        r = {lying, lying, upright, upright, disc};
        if (placement == Placement::page)
            for (Rect& e : r)
                e = {1.5 * W, cy, e[2], e[3]};
    } else if (form == "blade") {
        r = {{shift + cx, cy, W / 15, 1.5 * W / 15},
             {shift + cx, cy, W / 15, 1.5 * W / 15},
             {shift + cx, cy, 1.5 * W / 15, W / 15},
             {shift + cx, cy, 1.5 * W / 15, W / 15}};
    } else if (form == "revolver") {
        r.assign(8, Rect{shift + cx, cy, c, c});
    } else if (form == "tdA") {
        for (int cluster = 0; cluster < 2; ++cluster)
            for (Rect e : {Rect{cx, cy, c, c}, Rect{cx - c, cy, c, c}, Rect{cx, cy - c, c, c},
                           Rect{cx - c, cy - c, c, c}})
                r.push_back({shift + e[0], e[1], c, c});
    }
    return r;
}

// The element views among a parent's children: plain views at the "visibility" opacity that let
// touches through.
std::vector<const json*> elementsIn(const json& parent) {
    std::vector<const json*> out;
    for (const auto& v : parent["subviews"])
        if (v["class"] == "UIView" && std::abs(v["alpha"].get<double>() - 0.4) < 1e-6 &&
            !v["userInteractionEnabled"].get<bool>())
            out.push_back(&v);
    return out;
}

const json* elementParent(const json& state, Placement placement) {
    switch (placement) {
    case Placement::host:
        return simtest::viewInIvar(state, "_foregroundLockView");
    case Placement::music:
        return simtest::viewInIvar(state, "_musicContainer");
    case Placement::page:
        return simtest::findView(state["views"], [](const json& v) {
            return v["class"] == "UIScrollView" && !v.contains("ivar");
        });
    }
    return nullptr;
}

// Builds `form` afresh: the window change of an unlock clears the flags, the next lock builds.
std::string rebuildAs(const std::string& form) {
    return "unlock\npref form " + form + "\nlock\n";
}

// The form whose elements these are, told apart by count and shape.
std::string formOf(const std::vector<const json*>& elements) {
    auto allSameFrame = [&] {
        for (const json* e : elements)
            if ((*e)["frame"] != (*elements[0])["frame"]) return false;
        return true;
    };
    switch (elements.size()) {
    case 1:
        return "fullScreen";
    case 13:
        return "bars";
    case 5:
        return "lotus";
    case 4:
        if ((*elements[0])["cornerRadius"] == 0.0) return "blade";
        return allSameFrame() ? "shifter" : "circles";
    case 8:
        return allSameFrame() ? "revolver" : "tdA";
    }
    return "none (" + std::to_string(elements.size()) + " elements)";
}

} // namespace

TEST(FormsRun, EveryFormGetsThePlacementFramesInEachPlacement) {
    struct Case {
        const char* name;
        const char* beforeBoot;
        const char* prefs;
        Placement placement;
    };
    const Case cases[] = {
        {"host", "", "", Placement::host},
        {"companion music", "companion enabled\n", "pref onlyMusic true\n", Placement::music},
        {"companion page", "companion enabled\n", "", Placement::page},
    };
    for (const auto& pc : cases) {
        SimRun sim;
        // The bars tick for a while at -30 dBFS, so every later form is built at level 12; the
        // dumps come before any tick of the new form.
        std::string script = std::string("mic levels 1000:-30\n") + pc.beforeBoot +
                             "boot\npref visualizer true\n" + pc.prefs + "respring\nwait 100ms\n";
        for (const char* form : kForms)
            script += rebuildAs(form) + "dump " + sim.dumpPath(std::string(form) + ".json") + "\n";
        auto r = sim.run(script);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        for (const char* form : kForms) {
            const std::string what = std::string(pc.name) + ", " + form;
            json state = sim.dump(std::string(form) + ".json");
            const json* parent = elementParent(state, pc.placement);
            ASSERT_NE(parent, nullptr) << what;
            auto elements = elementsIn(*parent);
            auto expected = placedFrames(form, pc.placement, kLevel);
            ASSERT_EQ(elements.size(), expected.size()) << what;
            for (std::size_t i = 0; i < expected.size(); ++i)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR((*elements[i])["frame"][k].get<double>(), expected[i][k], 1e-3)
                        << what << ", object" << i + 2 << " [" << k << "]";
        }
    }
}

TEST(FormsRun, RandomBuildsTheFormsTheSeedPicks) {
    // A seed whose nine picks include every form, each with its own element count and shapes.
    constexpr std::uint64_t kSeed = 82;
    constexpr int kPasses = 9; // the respring's build, then eight locks
    foundation::seedRandom(kSeed);
    std::vector<std::string> expected;
    for (int i = 0; i < kPasses; ++i)
        expected.push_back(kForms[foundation::arc4random() & 7]);

    SimRun sim;
    std::string script = "mic silence\nseed " + std::to_string(kSeed) +
                         "\nboot\npref visualizer true\npref form random\nrespring\n";
    for (int i = 0; i < kPasses; ++i) {
        if (i > 0) script += "unlock\nlock\n";
        // Dumped before the first tick, which would turn or move some of the elements.
        script += "dump " + sim.dumpPath("pass" + std::to_string(i) + ".json") + "\nwait 60ms\n";
    }
    auto r = sim.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::vector<std::string> built;
    for (int i = 0; i < kPasses; ++i) {
        json state = sim.dump("pass" + std::to_string(i) + ".json");
        const json* parent = simtest::viewInIvar(state, "_foregroundLockView");
        ASSERT_NE(parent, nullptr);
        built.push_back(formOf(elementsIn(*parent)));
    }
    EXPECT_EQ(built, expected);
}

TEST(FormsRun, EveryFormRendersAtAFixedLevel) {
    SimRun sim;
    std::string script = "mic levels 1000:-12\nboot\npref visualizer true\nrespring\n";
    for (const char* form : kForms)
        script += rebuildAs(form) + "wait 200ms\nsnapshot " +
                  sim.file(std::string(form) + ".png").string() + "\n";
    auto r = sim.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (const char* form : kForms) {
        // A PNG of the screen in pixels: the signature, then the header chunk's width and height.
        std::ifstream in(sim.file(std::string(form) + ".png"), std::ios::binary);
        std::string head(24, '\0');
        in.read(head.data(), 24);
        ASSERT_TRUE(in) << form;
        EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n") << form;
        auto be32 = [&](int at) {
            return (std::uint32_t(std::uint8_t(head[at])) << 24) |
                   (std::uint32_t(std::uint8_t(head[at + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(head[at + 2])) << 8) |
                   std::uint32_t(std::uint8_t(head[at + 3]));
        };
        EXPECT_EQ(be32(16), 640u) << form;
        EXPECT_EQ(be32(20), 1136u) << form;
    }
}

TEST(FormsRun, BladeStepsOncePerTickAtSilence) {
    SimRun sim;
    auto r = sim.run("mic silence\nboot\npref visualizer true\npref form blade\nrespring\nwait 7 "
                     "ticks\ndump DUMP\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    json state = sim.dump();
    const json* parent = simtest::viewInIvar(state, "_foregroundLockView");
    ASSERT_NE(parent, nullptr);
    auto blades = elementsIn(*parent);
    ASSERT_EQ(blades.size(), 4u);
    // At -100 every blade steps against its direction: elementViews[0] 10 points down per tick,
    // elementViews[1] 100/11 up, elementViews[2] 100/12 left, elementViews[3] 100/12 right; each
    // tick sees the previous one shown.
    const double ticks = ((*blades[0])["frame"][1].get<double>() - H / 2) / 10;
    EXPECT_GE(ticks, 5);
    EXPECT_NEAR(ticks, std::round(ticks), 1e-4);
    EXPECT_NEAR((*blades[1])["frame"][1].get<double>(), H / 2 - ticks * 100 / 11, 1e-3);
    EXPECT_NEAR((*blades[2])["frame"][0].get<double>(), W / 2 - ticks * 100 / 12, 1e-3);
    EXPECT_NEAR((*blades[3])["frame"][0].get<double>(), W / 2 + ticks * 100 / 12, 1e-3);
    EXPECT_EQ((*blades[0])["transform"], json::array({1.0, 0.0, 0.0, 1.0, 0.0, 10 * ticks}));
}

TEST(FormsRun, AtTheirZeroLevelTheScalingFormsCollapseAndRevolverRests) {
    struct Case {
        const char* form;
        int dbfs; // the level that makes the form's m zero
        bool collapsed;
    };
    const Case cases[] = {
        {"shifter", -60, true}, {"lotus", -60, true}, {"tdA", -52, true}, {"revolver", -55, false}};
    for (const auto& c : cases) {
        SimRun sim;
        auto r = sim.run("mic levels 1000:" + std::to_string(c.dbfs) +
                         "\nboot\npref visualizer true\npref form " + c.form +
                         "\nrespring\nwait 100ms\ndump DUMP\n");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        json state = sim.dump();
        const json* parent = simtest::viewInIvar(state, "_foregroundLockView");
        ASSERT_NE(parent, nullptr);
        auto elements = elementsIn(*parent);
        auto placed = placedFrames(c.form, Placement::host, 0);
        ASSERT_EQ(elements.size(), placed.size()) << c.form;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const json& frame = (*elements[i])["frame"];
            if (c.collapsed) {
                EXPECT_NEAR(frame[2].get<double>(), 0, 1e-3) << c.form << " object" << i + 2;
                EXPECT_NEAR(frame[3].get<double>(), 0, 1e-3) << c.form << " object" << i + 2;
            } else {
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(frame[k].get<double>(), placed[i][k], 1e-3)
                        << c.form << " object" << i + 2;
            }
        }
    }
}
