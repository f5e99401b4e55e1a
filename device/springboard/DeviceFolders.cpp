/*
 * Creates the phone's folder tree under a device root and then has the phone's own packages
 * recorded in the package database. Both public functions run makeFolders first, which stops at
 * the first folder that fails, and then recordSystemPackages. They differ in what a database
 * failure does: makeDeviceFolders returns it, while makeStandardFolders logs it and succeeds. The
 * folder steps can be repeated, since what is already there is kept.
 */
#include "device/springboard/DeviceFolders.h"

#include "platform/foundation/DeviceLayout.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"

#include <filesystem>
#include <system_error>

namespace springboard {

namespace {

namespace fs = std::filesystem;

// Missing parents are made as well, and a folder that exists is no error.
foundation::Status makeFolder(const DeviceTree& tree, std::string_view folder) {
    const fs::path host = tree.host(folder);
    std::error_code ec;
    fs::create_directories(host, ec);
    if (ec)
        return foundation::Error{"cannot make the folder " + std::string(folder) + " (" +
                                 host.string() + "): " + ec.message()};
    return {};
}

// The add-on folder as a link to the hooking framework's own folder, unless something is there.
foundation::Status makeAddonFolderLink(const DeviceTree& tree,
                                       const foundation::SystemFolders& folders) {
    const fs::path link = tree.host(folders.dynamicLibraries);
    std::error_code ec;
    // symlink_status does not follow the link, so a link whose target is gone also counts as
    // present and is left alone.
    if (fs::exists(fs::symlink_status(link, ec))) return {};
    if (foundation::Status s = makeFolder(tree, folders.dynamicLibrariesLinkTarget); !s) return s;
    // create_directory_symlink makes no parents, so the folder that will hold the link has to
    // exist first.
    if (foundation::Status s =
            makeFolder(tree, fs::path(folders.dynamicLibraries).parent_path().string());
        !s)
        return s;
    // The target is worked out from the link's own folder: for a link in /r/a/b to /r/c/d it is
    // ../../c/d, which still holds when the root is moved.
    fs::create_directory_symlink(
        tree.host(folders.dynamicLibrariesLinkTarget).lexically_relative(link.parent_path()), link,
        ec);
    if (ec)
        return foundation::Error{"cannot link the folder " + std::string(folders.dynamicLibraries) +
                                 " to " + std::string(folders.dynamicLibrariesLinkTarget) + ": " +
                                 ec.message()};
    return {};
}

foundation::Status makeFolders(const DeviceTree& tree) {
    for (const char* folder : kStandardFolders)
        if (foundation::Status s = makeFolder(tree, folder); !s) return s;
    const foundation::SystemFolders& folders = tree.folders();
    // An empty link target means that the layout has a plain add-on folder.
    if (!folders.dynamicLibrariesLinkTarget.empty()) {
        if (foundation::Status s = makeAddonFolderLink(tree, folders); !s) return s;
    } else if (foundation::Status s = makeFolder(tree, folders.dynamicLibraries); !s) {
        return s;
    }
    for (std::string_view folder :
         {folders.preferenceLoaderEntries, folders.preferenceBundles, folders.packageDatabase})
        if (foundation::Status s = makeFolder(tree, folder); !s) return s;
    return makeFolder(tree, std::string(folders.packageDatabase) + "/info");
}

} // namespace

foundation::Status makeDeviceFolders(const DeviceTree& tree) {
    if (foundation::Status s = makeFolders(tree); !s) return s;
    return recordSystemPackages(tree);
}

foundation::Status makeStandardFolders() {
    const DeviceTree tree{foundation::DeviceRoot::get(), foundation::DeviceLayout::get()};
    if (foundation::Status s = makeFolders(tree); !s) return s;
    // A package database that does not read keeps no phone from booting; the package manager
    // refuses to work on it, saying why, when it is asked to.
    if (foundation::Status s = recordSystemPackages(tree); !s)
        foundation::SystemLog::shared().write("dpkg: " + s.error());
    return {};
}

} // namespace springboard
