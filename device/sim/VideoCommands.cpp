// The `video`, `caption` and `sheet` script commands.
//
//   video start FILE [FPS]   record the screen and the microphone to FILE (MP4), FPS default 50
//   video stop               complete the recording
//   caption TEXT             show TEXT over the bottom of the screen (in videos and the window)
//   caption                  remove the caption
//   sheet add LABEL          keep the screen as it is now, labelled, for the contact sheet
//   sheet write FILE         write the contact sheet as a PNG
//   snapshot FILE            write the screen as it is now as a PNG
//
// All of them show the studio's one frame (Studio::frame).
#include "device/sim/Simulator.h"
#include "device/sim/HostFiles.h"
#include "device/sim/Studio.h"

#include <filesystem>

namespace sim {

void installVideoCommands(Simulator& simulator) {
    simulator.addCommand("video", [](Simulator& sim, const Command& c) {
        Studio& studio = sim.studio();
        if (c.text(0) == "start") {
            const long long fps = c.size() == 3 ? c.integer(2) : 50;
            const std::filesystem::path file(c.text(1));
            makeParentFolders(c, file);
            // The finished video is renamed over the name: never over a folder or a device.
            std::error_code ec;
            if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
                throw c.error("cannot record to '" + file.string() +
                              "': it is not a regular file; no video is recorded");
            studio.startVideo(c, c.text(1), static_cast<int>(fps));
        } else { // stop
            const std::string path = studio.video() ? studio.video()->path() : "";
            studio.stopVideo(c);
            sim.noteOutput("video", path);
        }
    });

    simulator.addCommand("caption", [](Simulator& sim, const Command& c) {
        sim.studio().overlay().caption = c.rest(0);
    });

    simulator.addCommand("sheet", [](Simulator& sim, const Command& c) {
        Studio& studio = sim.studio();
        if (c.text(0) == "add") {
            if (!sim.host().isBooted()) throw c.error("'sheet add' needs a booted phone");
            if (auto s = studio.sheet().add(c.text(1), studio.frame()); !s.ok())
                throw c.error(s.error());
        } else { // write
            makeParentFolders(c, c.text(1));
            if (auto s = studio.sheet().writePng(c.text(1)); !s.ok()) throw c.error(s.error());
            sim.noteOutput("contact sheet", c.text(1));
        }
    });

    simulator.addCommand("snapshot", [](Simulator& sim, const Command& c) {
        if (!sim.host().isBooted())
            throw c.error("'snapshot' needs a booted phone: run 'boot' first");
        makeParentFolders(c, c.text(0));
        if (auto s = sim.studio().frame().writePng(c.text(0)); !s.ok()) throw c.error(s.error());
        sim.noteOutput("snapshot", c.text(0));
    });

    simulator.addAfterCommand([](Simulator& sim) { sim.studio().afterCommand(); });

    simulator.addStateContributor([](const Simulator& sim, nlohmann::json& state) {
        const Studio& studio = sim.studio();
        const VideoRecorder* video = studio.video();
        state["video"] = video ? nlohmann::json{{"recording", true},
                                                {"path", video->path()},
                                                {"fps", video->fps()},
                                                {"frames", video->frames()}}
                               : nlohmann::json{{"recording", false}};
        state["caption"] = studio.overlay().caption;
    });
}

} // namespace sim
