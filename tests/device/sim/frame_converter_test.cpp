// The recording's picture, kept up to date row by row from the renderer's damage, must be the
// picture a whole conversion of the same frame gives; and a picture the encoder still holds must
// never change under it.
#include "device/sim/FrameConverter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <deque>
#include <string>

namespace {

render::Node bar(double x, double y, double h) {
    render::Node n;
    n.frame = CGRectMake(x, y, 24.6, h);
    n.background = render::Rgba{0.1, 0.3, 1, 1};
    n.alpha = 0.4;
    return n;
}

// Where two yuv420p pictures differ, or "" when they are the same.
std::string difference(const AVFrame* a, const AVFrame* b) {
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? a->height : a->height / 2;
        const int bytes = plane == 0 ? a->width : a->width / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x)
                if (a->data[plane][y * a->linesize[plane] + x] !=
                    b->data[plane][y * b->linesize[plane] + x])
                    return "plane " + std::to_string(plane) + " row " + std::to_string(y) +
                           " byte " + std::to_string(x);
    }
    return "";
}

} // namespace

TEST(FrameConverter, ChangedRowsGiveTheWholeConversionAndHeldPicturesStay) {
    render::Scene scene;
    scene.size = {160, 284};
    scene.scale = 2;
    scene.wallpaper.colour = {0.2, 0.1, 0.3, 1};
    render::Node label;
    label.frame = CGRectMake(0, 20, 160, 30);
    label.text = render::Text{"12:34", 24, {1, 1, 1, 1}, render::TextAlignment::Centre};
    scene.roots.push_back(label);
    for (int i = 0; i < 6; ++i)
        scene.roots.push_back(bar(i * 24.6, 142, 20));

    render::Renderer renderer;
    auto converter = sim::FrameConverter::create(320, 568);
    ASSERT_TRUE(converter) << converter.error();
    AVFrame* held = nullptr;             // a picture "the encoder" holds on to for long
    std::deque<AVFrame*> encoding;       // and the last few it has not let go of yet
    for (int frame = 0; frame < 60; ++frame) {
        const bool still = frame % 10 == 9; // now and then nothing moves
        for (int i = 0; i < 6 && !still; ++i) {
            const double h = 10 + 60 * (0.5 + 0.5 * std::sin(0.37 * frame + i));
            scene.roots[std::size_t(i) + 1].frame = CGRectMake(i * 24.6, 142 - h, 24.6, h);
        }
        const bool panel = frame % 7 == 3;
        if (panel) {
            // The window drew a frame of its own in between (a panel over the screen), which
            // the recording never saw: converting what both renders changed is enough.
            render::Scene withPanel = scene;
            withPanel.roots.push_back(bar(60, 200, 40));
            ASSERT_TRUE(renderer.render(withPanel).ok());
        }
        ASSERT_TRUE(renderer.render(scene).ok());
        ASSERT_TRUE((*converter)->update(renderer));
        if (still && !panel) {
            EXPECT_EQ((*converter)->pixelsConverted(), 0) << "frame " << frame;
        } else if (frame > 0) {
            EXPECT_LT((*converter)->pixelsConverted(), 320 * 568 / 2) << "frame " << frame;
        }

        auto fresh = sim::FrameConverter::create(320, 568);
        ASSERT_TRUE(fresh);
        ASSERT_TRUE((*fresh)->update(renderer));
        ASSERT_EQ(difference((*converter)->picture(), (*fresh)->picture()), "") << "frame " << frame;

        if (frame == 20) held = av_frame_clone((*converter)->picture());
        encoding.push_back(av_frame_clone((*converter)->picture()));
        if (encoding.size() > std::size_t(1 + frame % 4)) { // lagging by one to four frames
            av_frame_free(&encoding.front());
            encoding.pop_front();
        }
    }
    for (AVFrame*& f : encoding)
        av_frame_free(&f);
    // More renders than the renderer remembers since the last update: all of it is converted.
    for (std::size_t i = 0; i <= render::Renderer::kDamageHistory; ++i) {
        scene.roots[1].frame.size.height = 5 + double(i);
        ASSERT_TRUE(renderer.render(scene).ok());
    }
    ASSERT_TRUE((*converter)->update(renderer));
    EXPECT_EQ((*converter)->pixelsConverted(), 320 * 568);
    {
        auto fresh = sim::FrameConverter::create(320, 568);
        ASSERT_TRUE(fresh);
        ASSERT_TRUE((*fresh)->update(renderer));
        EXPECT_EQ(difference((*converter)->picture(), (*fresh)->picture()), "");
    }
    ASSERT_NE(held, nullptr);
    // The held picture is still frame 20's: draw and convert frame 20 afresh and compare.
    for (int i = 0; i < 6; ++i) {
        const double h = 10 + 60 * (0.5 + 0.5 * std::sin(0.37 * 20 + i));
        scene.roots[std::size_t(i) + 1].frame = CGRectMake(i * 24.6, 142 - h, 24.6, h);
    }
    render::Renderer again;
    ASSERT_TRUE(again.render(scene).ok());
    auto fresh = sim::FrameConverter::create(320, 568);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE((*fresh)->update(again));
    EXPECT_EQ(difference(held, (*fresh)->picture()), "");
    av_frame_free(&held);

    // A frame of another size is refused.
    render::Renderer small;
    scene.size = {100, 100};
    ASSERT_TRUE(small.render(scene).ok());
    EXPECT_FALSE((*converter)->update(small));
}
