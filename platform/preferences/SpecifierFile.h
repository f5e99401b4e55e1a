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
// is not a dictionary or names an unknown cell type is skipped; each such case leaves a line in
// the system log naming the file.
#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/preferences/PSSpecifier.h"

#include <filesystem>

namespace preferences {

// The specifiers of the file at a host path, each with `target` as its target.
[[nodiscard]] Ref<NSMutableArray> loadSpecifierFile(const std::filesystem::path& hostPath,
                                                    id target);

// One item of a specifier file; null (and a line in the log) when it cannot be a specifier.
[[nodiscard]] Ref<PSSpecifier> specifierFromItem(const NSDictionary* item, id target,
                                                 const std::string& where);

} // namespace preferences
