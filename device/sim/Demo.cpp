/*
 * Builds the demo as script text and plays it through runSession(). runDemo() fixes the output
 * paths, makes their folder, paints a wallpaper into a scratch folder and hands demoScript()'s
 * text to the session. A failure at one step ends the run with a non-zero code before the next,
 * and the output paths are printed only after success.
 */
#include "device/sim/Demo.h"

#include "device/sim/Script.h"
#include "device/sim/Session.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace sim {

namespace {

std::string ms(double seconds) {
    return std::to_string(std::lround(seconds * 1000)) + "ms";
}

} // namespace

// Works on the name alone: "clips/a.mp4" gives "clips/a-forms.png" for the sheet, "out" gives
// "out/demo.mp4" and "out/forms.png". The extension must match exactly, so "a.MP4" is taken as a
// folder.
DemoOutputs demoOutputs(const std::string& out) {
    const std::filesystem::path path(out);
    if (path.extension() == ".mp4")
        return {path.string(),
                (path.parent_path() / (path.stem().string() + "-forms.png")).string()};
    return {(path / "demo.mp4").string(), (path / "forms.png").string()};
}

std::string demoScript(const DemoOutputs& outputs, const std::string& wallpaper, double seconds,
                       int fps) {
    seconds = std::max(4.0, seconds);
    // The intro length is used twice, at the start and at the end. 40 seconds give an intro of 2
    // and (40 - 4) / 8 = 4.5 a form; the minimum of 4 gives 0.2 and 0.45.
    const double intro = std::min(2.0, seconds * 0.05);
    const double perForm = (seconds - 2 * intro) / 8;
    std::ostringstream s;
    s << "# The demo: every form in turn over synthesized music.\n"
      << "screen 320 568 2\n"
      << "clock 2026-12-18T20:41:00Z\n"
      << "mic-demo " << seconds << "\n"
      << "wallpaper " << quoteWord(wallpaper) << "\n"
      << "boot\n"
      << "pref visualizer true\n"
      << "pref tColor \"cyanColor\"\n"
      << "pref form \"bars\"\n"
      << "respring\n"
      << "video start " << quoteWord(outputs.video) << " " << fps << "\n"
      << "caption \"Ondaline\"\n"
      << "wait " << ms(intro) << "\n";
    // Paired by index with kDemoForms.
    const char* colours[8] = {"cyanColor",   "magentaColor", "yellowColor", "greenColor",
                              "orangeColor", "redColor",     "whiteColor",  "goldColor"};
    // Whichever branch a form takes, its waits must add up to perForm or the video's length
    // changes: 0.4 + 0.6, 0.5 + 0.25 + 0.25, or 0.5 + 0.5.
    for (int i = 0; i < 8; ++i) {
        const std::string form = kDemoForms[i];
        // The first form and colour were set above, before recording started, so those lines must
        // agree with kDemoForms[0] and colours[0].
        if (i > 0) {
            s << "pref form " << quoteWord(form) << "\n"
              << "pref tColor " << quoteWord(colours[i]) << "\n"
              << "respring\n";
        }
        s << "caption " << quoteWord(std::to_string(i + 1) + "/8  " + form) << "\n";
        if (i == 2) {
            // A notification pauses the visualizer for a moment.
            s << "wait " << ms(perForm * 0.4) << "\n"
              << "notification \"Ada: see you at eight?\"\n"
              << "sheet add " << quoteWord(form) << "\n"
              << "wait " << ms(perForm * 0.6) << "\n";
        } else if (i == 4) {
            // A page change to the passcode page and back.
            s << "wait " << ms(perForm * 0.5) << "\n"
              << "sheet add " << quoteWord(form) << "\n"
              << "page 0\n"
              << "wait " << ms(perForm * 0.25) << "\n"
              << "page 1\n"
              << "wait " << ms(perForm * 0.25) << "\n";
        } else {
            s << "wait " << ms(perForm * 0.5) << "\n"
              << "sheet add " << quoteWord(form) << "\n"
              << "wait " << ms(perForm * 0.5) << "\n";
        }
    }
    s << "caption \"Ondaline\"\n"
      << "wait " << ms(intro) << "\n"
      << "video stop\n"
      << "sheet write " << quoteWord(outputs.sheet) << "\n";
    return s.str();
}

bool writeDemoWallpaper(const std::string& path, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.05, 0.04, 0.16);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.20, 0.08, 0.32);
    cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.62, 0.22, 0.30);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Soft lights: a fixed scatter of blurred discs.
    std::uint32_t seed = 12345;
    // Gives numbers from 0 up to but not including 1: the unsigned arithmetic wraps at 32 bits,
    // and the top 24 bits are divided by 2^24. With the fixed seed, a given size gets the same
    // scatter on every run.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 18; ++i) {
        // Each disc takes four draws in a fixed order: x, y, radius, then the green of its centre.
        // One draw more or less would move the discs after it. The radius is 3% to 12% of the
        // width, about 19 to 77 pixels at 640.
        const double x = next() * width, y = next() * height, r = (0.03 + 0.09 * next()) * width;
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.75 + 0.2 * next(), 0.6, 0.22);
        // Alpha reaches 0 at the rim, so the disc shows no edge.
        cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.7, 0.6, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

int runDemo(const DemoOptions& options) {
    const DemoOutputs outputs = demoOutputs(options.outDir);
    const std::filesystem::path folder = std::filesystem::path(outputs.video).parent_path();
    std::error_code ec;
    // A bare "a.mp4" has no parent folder: nothing is made and ec stays clear.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "ondaline-sim demo: cannot make '" << folder.string() << "': " << ec.message()
                  << '\n';
        return 1;
    }
    // The wallpaper and the session's root both lie in this folder, so it has to outlive
    // runSession().
    DeviceRootFolder scratch("", false);
    if (!scratch.error().empty()) {
        std::cerr << scratch.error() << '\n';
        return 1;
    }
    const std::string wallpaper =
        (std::filesystem::path(scratch.path()) / "wallpaper.png").string();
    // Twice the script's 320 by 568 screen in each direction.
    if (!writeDemoWallpaper(wallpaper, 640, 1136)) {
        std::cerr << "ondaline-sim demo: cannot write the wallpaper " << wallpaper << '\n';
        return 1;
    }
    const std::string text = demoScript(outputs, wallpaper, options.seconds, options.fps);
    auto script = ScriptReader::fromText(text, "demo");
    SessionOptions session;
    session.root = (std::filesystem::path(scratch.path()) / "root").string();
    session.quiet = options.quiet;
    session.listOutputs = false; // the demo prints its two paths itself
    // An empty option leaves the default of SessionOptions in place.
    if (!options.addon.empty()) session.addon = options.addon;
    const int code = runSession(script, session);
    if (code != 0) return code;
    std::cout << outputs.video << '\n' << outputs.sheet << '\n';
    return 0;
}

} // namespace sim
