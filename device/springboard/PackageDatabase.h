// The package manager's database in the device root, in dpkg's own format, so that a person who
// knows the phone recognises it: in the layout's database folder (DeviceLayout.h), `status` holds
// one control paragraph per package with its `Status: install ok installed`, and
// `info/NAME.list` the phone paths the package put there, one a line ("/." first, folders and
// files in the package's order). While an installation moves the files into place the package is
// "half-installed", as dpkg marks it.
//
// The phone provides two packages itself and lists them as installed from the first boot (they
// are built into the platform, so they are marked Essential and cannot be removed):
//   rootful:  mobilesubstrate 0.9.7113 (the hooking framework) and preferenceloader 2.2.6
//   rootless: ellekit 1.1.3 (the hooking framework, providing mobilesubstrate) and
//             preferenceloader 2.2.6-1
// each owning the system folders it serves, so that removing a package never removes those.
//
// Every write is durable: a temporary file in the same folder, flushed to disk, renamed over the
// old one, and the folder flushed.
#pragma once

#include "device/springboard/ControlFile.h"
#include "platform/foundation/DeviceLayout.h"
#include "platform/foundation/Expected.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace springboard {

// A device root with the layout that names its system folders.
struct DeviceTree {
    std::filesystem::path root;
    foundation::Layout layout = foundation::Layout::Rootful;

    [[nodiscard]] const foundation::SystemFolders& folders() const {
        return foundation::systemFolders(layout);
    }
    // The host path of a phone path inside the root (lexical; see DeviceRoot::resolve).
    [[nodiscard]] std::filesystem::path host(std::string_view phonePath) const;
};

class PackageDatabase {
public:
    // Reads the database of the tree; a missing status file is an empty database.
    static foundation::Expected<PackageDatabase> open(const DeviceTree& tree);

    // The paragraph of an installed package (or a half-installed one: see isHalfInstalled), or
    // null.
    [[nodiscard]] const ControlParagraph* installed(std::string_view name) const;
    // The installed (and half-installed) packages, by name.
    [[nodiscard]] std::vector<const ControlParagraph*> installedPackages() const;
    // The lines of the package's list; empty when it has none.
    [[nodiscard]] foundation::Expected<std::vector<std::string>> files(std::string_view name) const;
    // Every path on the lists of the installed packages other than `except`, with its package.
    [[nodiscard]] foundation::Expected<std::map<std::string, std::string>>
    owners(std::string_view except) const;

    // Replaces the paragraph of the package it names, or adds it; `writeStatus` saves.
    void record(ControlParagraph paragraph);
    void forget(std::string_view name);
    foundation::Status writeStatus() const;
    foundation::Status writeList(std::string_view name,
                                 const std::vector<std::string>& paths) const;
    foundation::Status removeList(std::string_view name) const;

    // The database folder as a phone path ("/var/lib/dpkg").
    [[nodiscard]] std::string phoneFolder() const {
        return std::string(tree_.folders().packageDatabase);
    }

private:
    explicit PackageDatabase(DeviceTree tree) : tree_(std::move(tree)) {}
    [[nodiscard]] std::filesystem::path listPath(std::string_view name) const;

    DeviceTree tree_;
    std::vector<ControlParagraph> paragraphs_; // every paragraph of status, in its order
};

// Whether the paragraph's Status is "install reinstreq half-installed": an installation that
// stopped while its files moved into place. Its list holds the files of both versions, so that
// removing it, or installing it again, leaves none behind.
[[nodiscard]] bool isHalfInstalled(const ControlParagraph& paragraph);

// Whether the host path, through the links that exist in the root now, stays inside the root
// (`canonicalRoot`, its links resolved): the deepest part of the path that exists, with its links
// followed, is the root or lies below it.
[[nodiscard]] bool pathStaysInside(const std::filesystem::path& canonicalRoot,
                                   std::filesystem::path path);

// The layout whose database the root holds: the one whose status file exists; rootful when
// neither does; an error when both do (the caller must say which).
[[nodiscard]] foundation::Expected<foundation::Layout>
layoutOfRoot(const std::filesystem::path& root);

// Records the phone's own packages (see the header comment) where the database lacks them.
foundation::Status recordSystemPackages(const DeviceTree& tree);

} // namespace springboard
