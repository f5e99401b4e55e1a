// The one frame of the screen: a snapshot taken while the save prompt is up shows the alert with
// its field and buttons over the dimmed lock screen, and is the very picture the video's encoder
// is handed at that instant. Runs the simulator in this process, with the built add-on.
#include "device/sim/Extensions.h"
#include "device/sim/FrameConverter.h"
#include "device/sim/Simulator.h"
#include "device/sim/Studio.h"
#include "platform/ui/UIAlertView.h"
#include "tests/device/sim/SimTool.h"

#include <gtest/gtest.h>

#include <cairo.h>
extern "C" {
#include <libavutil/frame.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The premultiplied ARGB32 words of a surface, row by row without padding.
std::vector<std::uint32_t> wordsOf(const std::uint8_t* data, int width, int height, int stride) {
    std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[std::size_t(y) * std::size_t(width)], data + std::ptrdiff_t(y) * stride,
                    std::size_t(width) * 4);
    return out;
}

std::uint32_t wordAt(const std::vector<std::uint32_t>& words, int width, int x, int y) {
    return words[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

int green(std::uint32_t argb) {
    return int((argb >> 8) & 0xff);
}

} // namespace

TEST(ScreenFrame, TheSnapshotOfTheSavePromptIsTheVideosFrame) {
    simtest::SimTool device, host; // two temporary folders: the device root, the host's files
    sim::Simulator simulator({device.dir(), "", true});
    sim::installExtensions(simulator);
    sim::Studio* studio = &simulator.studio();
    const std::string before = (host.dir() / "before.png").string();
    const std::string prompt = (host.dir() / "prompt.png").string();
    const std::string video = (host.dir() / "v.mp4").string();
    simulator.run(sim::parseScript("mic tone 440 -20\nwallpaper color 0.2 0.6 0.3\nboot\n"
                                   "pref visualizer true\nrespring\nwait 500ms\n"
                                   "snapshot \"" +
                                       before +
                                       "\"\n"
                                       "video start \"" +
                                       video +
                                       "\" 50\n"
                                       "press 160 284 1s\n"
                                       "snapshot \"" +
                                       prompt + "\"\n",
                                   "s.txt"));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(studio->video());

    // The picture the encoder is handed from now on is the conversion of the snapshot's pixels.
    const render::Renderer& frame = studio->renderer();
    auto fresh = sim::FrameConverter::create(640, 1136);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE((*fresh)->update(frame, true));
    const AVFrame* handed = studio->video()->picture();
    const AVFrame* converted = (*fresh)->picture();
    ASSERT_TRUE(handed && converted);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? 1136 : 568, bytes = plane == 0 ? 640 : 320;
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(
                std::memcmp(handed->data[plane] + std::ptrdiff_t(y) * handed->linesize[plane],
                            converted->data[plane] + std::ptrdiff_t(y) * converted->linesize[plane],
                            std::size_t(bytes)),
                0)
                << "plane " << plane << " row " << y;
    }

    // The snapshot file holds those pixels, byte for byte.
    cairo_surface_t* png = cairo_image_surface_create_from_png(prompt.c_str());
    cairo_surface_t* earlier = cairo_image_surface_create_from_png(before.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(earlier), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    ASSERT_EQ(w, frame.pixelWidth());
    ASSERT_EQ(h, frame.pixelHeight());
    const auto shot =
        wordsOf(cairo_image_surface_get_data(png), w, h, cairo_image_surface_get_stride(png));
    EXPECT_EQ(shot, wordsOf(frame.pixels(), w, h, frame.stride()));
    const auto lockScreen = wordsOf(cairo_image_surface_get_data(earlier), w, h,
                                    cairo_image_surface_get_stride(earlier));

    // The lock screen is dimmed around the alert; the alert is light, with its field and buttons.
    EXPECT_LT(green(wordAt(shot, w, 10, 1100)), green(wordAt(lockScreen, w, 10, 1100)) * 0.7);
    UIAlertView* alert = UIAlertView::visibleAlerts().back().get();
    // A point 8 points in from the view's top-left corner, clear of its text.
    auto pixelOf = [&](UIView* view) {
        const CGRect b = view->bounds();
        const CGPoint c =
            view->convertPointToView(CGPointMake(b.origin.x + 8, b.origin.y + 8), nullptr);
        return wordAt(shot, w, int(c.x * 2), int(c.y * 2));
    };
    EXPECT_GT(green(pixelOf(alert)), 200);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    EXPECT_GT(green(pixelOf(alert->textFieldAtIndex(0))), 200) << "the white field";
    ASSERT_TRUE(alert->buttonViewAtIndex(2));
    EXPECT_EQ(alert->buttonViewAtIndex(2)->window(), UIAlertView::alertWindow());
    cairo_surface_destroy(png);
    cairo_surface_destroy(earlier);
    simulator.run(sim::parseScript("video stop\n", "s.txt"));
}
