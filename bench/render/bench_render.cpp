// The cost of drawing one lock-screen frame against the 0.02 s tick that paces the screen.
//
// The scene is the visualizer's worst steady case: a 320 × 568 point screen at scale 2 with a
// wallpaper image (a gradient PNG of another size, so it must be scaled) and thirteen rounded,
// coloured bars at alpha 0.4 whose heights change every frame.
#include "device/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kTickSeconds = 0.02;
constexpr int kBars = 13;

std::string makeGradientWallpaper(const std::filesystem::path& dir) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 750, 1334);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.10, 0.38);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.55, 0.25);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    const std::string path = (dir / "wallpaper.png").string();
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    cairo_surface_destroy(s);
    return path;
}

render::Scene barsScene(const std::string& wallpaper) {
    render::Scene scene;
    scene.size = {320, 568};
    scene.scale = 2;
    scene.wallpaper.imagePath = wallpaper;
    for (int i = 0; i < kBars; ++i) {
        render::Node bar;
        bar.frame = CGRectMake(12 + i * 23.0, 300, 16, 200);
        bar.background = render::Rgba{0.3 + 0.05 * i, 0.8 - 0.04 * i, 1.0, 1};
        bar.alpha = 0.4;
        bar.cornerRadius = 4;
        scene.roots.push_back(bar);
    }
    return scene;
}

std::filesystem::path g_dir;

// Renders one frame; false (the benchmark skipped with the reason) when it cannot.
bool drawFrame(benchmark::State& state, render::Renderer& renderer, const render::Scene& scene) {
    const foundation::Status status = renderer.render(scene);
    if (!status.ok()) {
        state.SkipWithError(status.error().c_str());
        return false;
    }
    benchmark::DoNotOptimize(renderer.pixels());
    return true;
}

void BM_RenderFrame(benchmark::State& state) {
    render::Renderer renderer;
    render::Scene scene = barsScene(makeGradientWallpaper(g_dir));
    std::size_t frame = 0;
    for (auto _ : state) {
        // Heights move as levels would, so nothing can be reused from the last frame but the
        // wallpaper.
        for (int i = 0; i < kBars; ++i) {
            const double h = 20 + 180 * (0.5 + 0.5 * std::sin(0.3 * double(frame) + i));
            scene.roots[i].frame = CGRectMake(12 + i * 23.0, 500 - h, 16, h);
        }
        if (!drawFrame(state, renderer, scene)) break;
        ++frame;
    }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// The lit lock screen as the bars form shows it: the wallpaper, the clock, the date and the
// "slide to unlock" labels, a rounded translucent button, and thirteen upright square bars of the
// one tint colour at alpha 0.4, growing up and down in turn from the middle of the screen, whose
// heights follow the level by fractions of a pixel each frame. Only the bars' ends change: this is
// the per-frame cost the live window and a video pay.
void BM_RenderLitLockScreenBars(benchmark::State& state) {
    render::Renderer renderer;
    render::Scene scene;
    scene.size = {320, 568};
    scene.scale = 2;
    scene.wallpaper.imagePath = makeGradientWallpaper(g_dir);
    auto label = [&](CGRect frame, const char* text, double size) {
        render::Node n;
        n.frame = frame;
        n.text = render::Text{text, size, {1, 1, 1, 1}, render::TextAlignment::Centre};
        scene.roots.push_back(n);
    };
    label(CGRectMake(0, 45, 320, 80), "09:41", 72);
    label(CGRectMake(0, 125, 320, 30), "Saturday, 2 January", 20);
    label(CGRectMake(0, 488, 320, 36), "slide to unlock", 24);
    render::Node button;
    button.frame = CGRectMake(282, 530, 31, 31);
    button.background = render::Rgba{1, 1, 1, 1};
    button.cornerRadius = 7.5;
    scene.roots.push_back(button);
    const std::size_t firstBar = scene.roots.size();
    for (int i = 0; i < kBars; ++i) {
        render::Node bar;
        bar.background = render::Rgba{0.2, 0.6, 1.0, 1};
        bar.alpha = 0.4;
        scene.roots.push_back(bar);
    }
    std::size_t frame = 0;
    for (auto _ : state) {
        const double level = 0.5 + 0.5 * std::sin(0.05 * double(frame));
        for (int i = 0; i < kBars; ++i) {
            const double h = (i % 2 ? 1 : -1) * (568.0 / 25 + (1 + i % 4) * 40 * level);
            scene.roots[firstBar + std::size_t(i)].frame =
                CGRectMake(i * (320.0 / kBars), 284, 320.0 / kBars, h);
        }
        if (!drawFrame(state, renderer, scene)) break;
        ++frame;
    }
}
BENCHMARK(BM_RenderLitLockScreenBars)->Unit(benchmark::kMicrosecond);

// Keeps the mean wall time of each frame-rendering run for the closing ratio.
class FrameTimeReporter : public benchmark::ConsoleReporter {
public:
    // Without colour codes, so the closing ratio line starts clean.
    FrameTimeReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_name.function_name == "BM_RenderFrame" &&
                run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                seconds += run.real_accumulated_time;
                iterations += double(run.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double seconds = 0, iterations = 0;
};

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_render_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_dir = pattern;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FrameTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);
    if (reporter.iterations == 0) {
        std::fprintf(stderr, "no frame was rendered\n");
        return 1;
    }
    std::printf("ratio render-frame-per-tick-budget: %.4f\n",
                reporter.seconds / reporter.iterations / kTickSeconds);
    return 0;
}
