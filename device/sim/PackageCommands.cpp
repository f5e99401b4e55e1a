/*
 * Installs, removes and lists packages on a device root directory, both as shell subcommands and
 * inside a running simulator. Each subcommand settles the layout first, pairs it with the root as
 * a DeviceTree, passes that to the springboard package functions, prints the outcome and returns
 * an exit status. Installing and removing also take the root's lock before they touch packages;
 * listing takes none. The script command and the state contributor work on the simulator's own
 * tree instead, and there a failed removal is thrown as a script error rather than printed.
 */
#include "device/sim/PackageCommands.h"

#include "device/sim/DeviceRootLock.h"
#include "device/sim/Simulator.h"
#include "device/springboard/DeviceFolders.h"
#include "device/springboard/PackageInstall.h"
#include "platform/foundation/SystemLog.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace sim {

namespace {

namespace fs = std::filesystem;

// The --layout word, or nothing (with its message printed) when it is neither.
std::optional<foundation::Layout> layoutWord(const std::string& command, const std::string& word,
                                             const std::string& root) {
    // Without a word, install assumes rootful, because its root may be a directory that does not
    // exist yet. The other commands work on a root already in use, so they ask the root itself and
    // fail if it cannot tell.
    if (word.empty()) {
        if (command == "install") return foundation::Layout::Rootful;
        auto found = springboard::layoutOfRoot(root);
        if (!found) {
            std::cerr << "ondaline-sim " << command << ": " << found.error() << '\n';
            return std::nullopt;
        }
        return *found;
    }
    // A word that does not parse prints the message here and still returns the empty optional, so
    // callers need only pick the exit status.
    auto layout = foundation::parseLayout(word);
    if (!layout)
        std::cerr << "ondaline-sim " << command << ": --layout is rootful or rootless, not '"
                  << word << "'\n";
    return layout;
}

// The summary line of a package's Description.
std::string summary(const springboard::ControlParagraph& p) {
    const std::string description = p.get("Description");
    // Without a newline, find gives npos and substr returns the whole text; an empty description
    // stays empty.
    return description.substr(0, description.find('\n'));
}

} // namespace

int installSubcommand(const std::string& package, const std::string& root,
                      const std::string& layoutName) {
    const auto layout = layoutWord("install", layoutName, root);
    // For install an empty word always yields a layout, so the one way to get here is a bad
    // --layout word, a usage error.
    if (!layout) return 2;
    std::error_code ec;
    // A directory that already exists is not an error, so installing again into the same root
    // passes this step.
    fs::create_directories(root, ec);
    if (ec) {
        std::cerr << "ondaline-sim install: cannot use '" << root
                  << "' as the device root: " << ec.message() << "; nothing was installed\n";
        return 1;
    }
    // Kept in a named local so that it lives until the function returns, covering the folder setup
    // as well as the install.
    auto lock = DeviceRootLock::take(root, root); // not while a phone runs on it
    if (!lock) {
        std::cerr << lock.error() << "; nothing was installed\n";
        return 1;
    }
    const springboard::DeviceTree tree{root, *layout};
    if (auto status = springboard::makeDeviceFolders(tree); !status.ok()) {
        std::cerr << "ondaline-sim install: " << status.error() << "; nothing was installed\n";
        return 1;
    }
    springboard::InstalledPackage installed;
    // Unlike the failures above, this one does not add that nothing was installed.
    if (auto status = springboard::installPackage(package, tree, &installed); !status.ok()) {
        std::cerr << "ondaline-sim install: " << status.error() << '\n';
        return 1;
    }
    // Warnings do not change the exit status, and they go to stderr so that stdout carries just
    // the report.
    for (const std::string& warning : installed.warnings)
        std::cerr << warning << '\n';
    if (installed.previousVersion.empty())
        std::cout << "installed " << installed.name << " " << installed.version;
    else if (installed.previousVersion == installed.version)
        std::cout << "reinstalled " << installed.name << " " << installed.version;
    else
        std::cout << "upgraded " << installed.name << " from " << installed.previousVersion
                  << " to " << installed.version;
    std::cout << " into " << root << " (" << tree.folders().name << "):\n";
    for (const std::string& file : installed.files)
        std::cout << "  " << file << '\n';
    for (const std::string& file : installed.removed)
        std::cout << "  removed " << file << " (not in " << installed.version << ")\n";
    for (const std::string& file : installed.kept)
        std::cout << "  kept the user's " << file << '\n';
    return 0;
}

int removeSubcommand(const std::string& name, const std::string& root,
                     const std::string& layoutName) {
    const auto layout = layoutWord("remove", layoutName, root);
    // With no word given, the root's layout could not be determined, which is a failure (1); a bad
    // word is a usage error (2).
    if (!layout) return layoutName.empty() ? 1 : 2;
    auto lock = DeviceRootLock::take(root, root); // not while a phone runs on it
    if (!lock) {
        std::cerr << lock.error() << "; nothing was removed\n";
        return 1;
    }
    springboard::RemovedPackage removed;
    if (auto status = springboard::removePackage(name, {root, *layout}, &removed); !status.ok()) {
        std::cerr << "ondaline-sim remove: " << status.error() << '\n';
        return 1;
    }
    std::cout << "removed " << removed.name << " " << removed.version << " from " << root << ":\n";
    for (const std::string& file : removed.files)
        std::cout << "  " << file << '\n';
    return 0;
}

int packagesSubcommand(const std::string& root, const std::string& layoutName) {
    const auto layout = layoutWord("packages", layoutName, root);
    if (!layout) return layoutName.empty() ? 1 : 2;
    auto db = springboard::PackageDatabase::open({root, *layout});
    if (!db) {
        std::cerr << "ondaline-sim packages: " << db.error() << '\n';
        return 1;
    }
    // dpkg -l's columns: state (ii installed, iH half-installed), name, version, architecture,
    // description.
    std::size_t nameWidth = 4, versionWidth = 7;
    // A first pass finds the column widths, since a row can be padded only once the longest entry
    // is known. The starting values are the minimum widths.
    for (const auto* p : db->installedPackages()) {
        nameWidth = std::max(nameWidth, p->get("Package").size());
        versionWidth = std::max(versionWidth, p->get("Version").size());
    }
    auto pad = [](const std::string& text, std::size_t width) {
        // The min keeps the unsigned subtraction from wrapping: at width 14, a 12-character text
        // gets 2 spaces, and a 20-character one gets 14 - 14 = 0 and is printed uncut.
        return text + std::string(width - std::min(width, text.size()), ' ');
    };
    for (const auto* p : db->installedPackages())
        std::cout << (springboard::isHalfInstalled(*p) ? "iH  " : "ii  ")
                  << pad(p->get("Package"), nameWidth) << "  "
                  << pad(p->get("Version"), versionWidth) << "  " << pad(p->get("Architecture"), 14)
                  << "  " << summary(*p) << '\n';
    return 0;
}

void installPackageCommands(Simulator& simulator) {
    simulator.addCommand("remove", [](Simulator& sim, const Command& c) {
        springboard::RemovedPackage removed;
        if (auto status = springboard::removePackage(c.text(0), sim.deviceTree(), &removed);
            !status.ok())
            throw c.error(status.error());
        foundation::SystemLog::shared().write("dpkg: removed " + removed.name + " " +
                                              removed.version + " (" +
                                              std::to_string(removed.files.size()) + " files)");
    });
    simulator.addStateContributor([](const Simulator& sim, nlohmann::json& state) {
        const springboard::DeviceTree tree = sim.deviceTree();
        state["layout"] = std::string(tree.folders().name);
        nlohmann::json packages = nlohmann::json::array();
        // If the database does not open, the array stays empty, so the dump has a "packages" key
        // either way.
        if (auto db = springboard::PackageDatabase::open(tree))
            for (const auto* p : db->installedPackages())
                packages.push_back({{"package", p->get("Package")},
                                    {"version", p->get("Version")},
                                    {"architecture", p->get("Architecture")},
                                    {"status", p->get("Status")}});
        state["packages"] = packages;
    });
}

} // namespace sim
