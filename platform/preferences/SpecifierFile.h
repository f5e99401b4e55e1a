// Specifier files: a bundle's property list that describes the cells of a preference list.
//
// The root is a dictionary whose "items" array holds one dictionary per cell, in order. An item
// names its cell type in "cell" ("PSGroupCell", "PSSwitchCell", "PSLinkListCell", "PSSliderCell",
// "PSButtonCell", "PSLinkCell", ...), its label in "label" and its identifier in "id" (the label
// when absent); "set", "get" and "action" name selectors (the setter and getter default to the
// list controller's setPreferenceValue:specifier: and readPreferenceValue:). Every key of the item
// is kept among the specifier's properties.
//
// Reading never fails as a whole: a missing or broken file gives an empty list, and an item that
// is not a dictionary is skipped; an item whose cell type this framework does not know becomes a
// plain cell (its label only). Each such case leaves one line in the system log naming the file.
//
// The file is read through the platform's one property-list reader, so any encoding the phone
// reads will do.
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/preferences/PSSpecifier.h"

#include <filesystem>

namespace preferences {

// The root dictionary of the specifier file at a host path; null when the file cannot be read or
// is not a dictionary with an "items" array.
[[nodiscard]] Ref<NSDictionary> readSpecifierFile(const std::filesystem::path& hostPath);

// The specifier file of a bundle folder when its code is not run (which would name it): the first
// of "<CFBundleExecutable>.plist" (Info.plist's), "<bundle name>.plist" and "Root.plist" that is a
// regular file of the folder and a specifier file. The error says what was looked for.
[[nodiscard]] foundation::Expected<std::filesystem::path>
bundleSpecifierFile(const std::filesystem::path& bundleFolder);

// The specifiers of the file at a host path, each with `target` as its target.
[[nodiscard]] Ref<NSMutableArray> loadSpecifierFile(const std::filesystem::path& hostPath,
                                                    id target);

// One item of a specifier file; null (and a line in the log) when it cannot be a specifier.
[[nodiscard]] Ref<PSSpecifier> specifierFromItem(const NSDictionary* item, id target,
                                                 const std::string& where);

} // namespace preferences
