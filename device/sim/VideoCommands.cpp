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
#include <memory>

namespace sim {

void installVideoCommands(Simulator& simulator) {
    auto studio = std::make_shared<Studio>(simulator);

    simulator.addCommand("video", [studio](Simulator& sim, const Command& c) {
        const char* usage = "usage: video start FILE [FPS] | video stop";
        if (c.size() == 0) throw c.error(usage);
        if (c.text(0) == "start") {
            c.expectWords(2, 3, "video start FILE [FPS]");
            const long long fps = c.size() == 3 ? c.integer(2) : 50;
            if (fps < 1 || fps > 120) throw c.error("the frame rate must be between 1 and 120");
            const std::filesystem::path file(c.text(1));
            makeParentFolders(c, file);
            // The finished video is renamed over the name: never over a folder or a device.
            std::error_code ec;
            if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
                throw c.error("cannot record to '" + file.string() +
                              "': it is not a regular file; no video is recorded");
            studio->startVideo(c, c.text(1), static_cast<int>(fps));
        } else if (c.text(0) == "stop") {
            c.expectWords(1, 1, "video stop");
            const std::string path = studio->video() ? studio->video()->path() : "";
            studio->stopVideo(c);
            sim.noteOutput("video", path);
        } else {
            throw c.error(usage);
        }
    });

    simulator.addCommand("caption", [studio](Simulator&, const Command& c) {
        studio->overlay().caption = c.rest(0);
    });

    simulator.addCommand("sheet", [studio](Simulator& sim, const Command& c) {
        const char* usage = "usage: sheet add LABEL | sheet write FILE.png";
        if (c.size() != 2) throw c.error(usage);
        if (c.text(0) == "add") {
            if (!sim.host().isBooted()) throw c.error("'sheet add' needs a booted phone");
            if (auto s = studio->sheet().add(c.text(1), studio->frame()); !s.ok())
                throw c.error(s.error());
        } else if (c.text(0) == "write") {
            makeParentFolders(c, c.text(1));
            if (auto s = studio->sheet().writePng(c.text(1)); !s.ok()) throw c.error(s.error());
            sim.noteOutput("contact sheet", c.text(1));
        } else {
            throw c.error(usage);
        }
    });

    simulator.addCommand("snapshot", [studio](Simulator& sim, const Command& c) {
        c.expectWords(1, 1, "snapshot FILE.png");
        if (!sim.host().isBooted())
            throw c.error("'snapshot' needs a booted phone: run 'boot' first");
        makeParentFolders(c, c.text(0));
        if (auto s = studio->frame().writePng(c.text(0)); !s.ok()) throw c.error(s.error());
        sim.noteOutput("snapshot", c.text(0));
    });

    simulator.addAfterCommand([studio](Simulator&) { studio->afterCommand(); });

    simulator.addStateContributor([studio](const Simulator&, nlohmann::json& state) {
        const VideoRecorder* video = studio->video();
        state["video"] = video ? nlohmann::json{{"recording", true},
                                                {"path", video->path()},
                                                {"fps", video->fps()},
                                                {"frames", video->frames()}}
                               : nlohmann::json{{"recording", false}};
        state["caption"] = studio->overlay().caption;
    });
}

} // namespace sim
