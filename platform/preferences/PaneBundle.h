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

// The bundle of a controller class; nothing when it has none (see the header comment).
[[nodiscard]] std::optional<PaneBundle> bundleForClass(Class cls);

} // namespace preferences
