// Where a preference pane's code and resources are: its bundle.
//
// A pane is a shared object, the executable of its bundle folder ("<Name>.bundle/<Name>"), that
// the Settings app loads by file name. Its resources lie beside it in the same folder: the
// specifier file "X" is "<folder>/X.plist", and the pane keeps any further files (help pages,
// images) in a folder of its own there, which it names when it asks for them (pathForResource).
//
// The bundle of a controller class is found as the phone's bundleForClass: finds it, from the code
// itself: it is the shared object that holds the class's `specifiers` method, which every pane's
// controller implements (the nearest class up the chain that has one of its own, below
// PSListController). A class whose code the dynamic loader cannot place has no bundle.
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/runtime/Runtime.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace preferences {

struct PaneBundle {
    std::filesystem::path library; // the shared object
    [[nodiscard]] std::filesystem::path folder() const { return library.parent_path(); }
    // "<folder>/<directory>/<name>.<type>" (directory and type may be empty); nothing when that is
    // not a regular file or the name climbs out of the folder.
    [[nodiscard]] std::optional<std::filesystem::path>
    pathForResource(std::string_view name, std::string_view type, std::string_view directory) const;
};

// The executable a bundle's Info.plist names (CFBundleExecutable), as the loader requires it: a
// plain relative name (no "..", no absolute path), whose file, with every link followed, lies
// inside the bundle folder and is a regular file. The answer is that file's canonical path; the
// error says which rule the name breaks.
[[nodiscard]] foundation::Expected<std::filesystem::path>
bundleExecutable(const std::filesystem::path& bundleFolder, std::string_view name);

// Whether `path`, with every link followed, is `folder` or lies inside it (both must exist).
[[nodiscard]] bool isInsideFolder(const std::filesystem::path& path,
                                  const std::filesystem::path& folder);

// The bundle of a controller class; nothing when it has none (see the header comment).
[[nodiscard]] std::optional<PaneBundle> bundleForClass(Class cls);

} // namespace preferences
