// ondaline-sim: runs the simulated phone with the add-on loaded.
//
//   ondaline-sim run SCRIPT [--root DIR] [--keep] [--addon LIB]
//
// `run` plays a script headless on the virtual clock (as fast as the CPU allows) and exits 0 when
// the script ran, 2 with `FILE:LINE: message` on a script error.
#include "device/sim/Extensions.h"
#include "device/sim/Script.h"
#include "device/sim/Simulator.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

int runScript(const std::string& script, std::string root, bool keep, const std::string& addon) {
    std::vector<sim::Command> commands;
    try {
        commands = sim::loadScript(script);
    } catch (const sim::ScriptError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    bool temporary = root.empty();
    if (temporary) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-sim-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::cerr << "ondaline-sim: cannot make a temporary device root\n";
            return 1;
        }
        root = tmpl;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec) {
            std::cerr << "ondaline-sim: cannot use '" << root << "' as the device root: " << ec.message() << '\n';
            return 1;
        }
    }
    int code = 0;
    {
        sim::Simulator simulator({root, addon, false});
        sim::installExtensions(simulator);
        try {
            simulator.run(commands);
        } catch (const sim::ScriptError& e) {
            std::cerr << e.what() << '\n';
            code = 2;
        }
    }
    if (temporary && !keep) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    } else if (temporary) {
        std::cerr << "device root kept at " << root << '\n';
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"ondaline-sim: the simulated phone with the Ondaline add-on"};
    app.require_subcommand(1);

    std::string script, root, addon = sim::Simulator::defaultAddonPath();
    bool keep = false;
    auto* run = app.add_subcommand("run", "Run a script headless on the virtual clock");
    run->add_option("SCRIPT", script, "The script file")->required();
    run->add_option("--root", root, "Device root folder (default: a temporary folder)");
    run->add_flag("--keep", keep, "Keep the temporary device root");
    run->add_option("--addon", addon, "The add-on library to load");
    run->footer("Example:\n  ondaline-sim run examples/bars.txt --root /tmp/phone");

    CLI11_PARSE(app, argc, argv);
    if (*run) return runScript(script, root, keep, addon);
    return 0;
}
