// `ondaline-sim demo`: the simulated phone showing off the add-on with nothing to supply: its own
// music (DemoMusic), a generated wallpaper, and a script that shows the eight forms one after
// another, each with a caption naming it, with a notification pause and a page change on the
// way. It records `demo.mp4` and collects one labelled frame of each form into `forms.png`.
#pragma once

#include <string>

namespace sim {

// The eight forms, in the order the demo shows them.
inline constexpr const char* kDemoForms[8] = {"bars",  "fullScreen", "circles",  "shifter",
                                              "lotus", "blade",      "revolver", "tdA"};

struct DemoOptions {
    std::string outDir = "out"; // a folder, or the video's file name when it ends in ".mp4"
    double seconds = 40; // the length of the video
    int fps = 50;
    bool quiet = false;
    std::string addon;
};

// Where the demo writes: for a folder, "demo.mp4" and "forms.png" in it; for a name ending in
// ".mp4", that video and "NAME-forms.png" beside it.
struct DemoOutputs {
    std::string video, sheet;
};
DemoOutputs demoOutputs(const std::string& out);

// The demo's script: `wallpaper` is a PNG on the host, the video and the contact sheet go where
// `outputs` says. The video's length is `seconds` (at least 4).
std::string demoScript(const DemoOutputs& outputs, const std::string& wallpaper, double seconds,
                       int fps);

// Paints the demo's wallpaper (a dusk gradient with soft lights) as a PNG of that pixel size.
bool writeDemoWallpaper(const std::string& path, int width, int height);

// Runs the demo and prints the paths of what it wrote; returns the program's exit code.
int runDemo(const DemoOptions& options);

} // namespace sim
