// A library's filter: the property list beside it in the add-on folder that says which processes
// load it, with the phone's rules.
//
//   Filter = { Bundles = ("com.apple.springboard"); Classes = (...); Executables = (...);
//              Mode = "Any"; };
//
// Each kind that is present matches when one of its entries does: `Bundles` a bundle loaded in the
// process (its own or a framework's, e.g. "com.apple.UIKit"), `Classes` a class the process has (by
// name, through the runtime), `Executables` the process's executable name. Every kind present must
// match, unless `Mode` is "Any", when one is enough. A filter that names no kind matches nothing.
//
// Filters are read with the platform's property-list reader, so they may be in any encoding the
// phone reads: XML, binary or the old text form.
#pragma once

#include "platform/foundation/Expected.h"

#include <optional>
#include <string>
#include <vector>

namespace substrate {

// The process that loads libraries: what a filter is matched against.
struct Process {
    std::vector<std::string> bundleIdentifiers; // its own first: "com.apple.springboard", ...
    std::string executable;                     // "SpringBoard"
};

struct Filter {
    std::vector<std::string> bundles;
    std::vector<std::string> classes;
    std::vector<std::string> executables;
    bool matchAny = false; // Mode = "Any"

    [[nodiscard]] bool matches(const Process& process) const;
};

// The filter in a property-list file at a phone path. Nothing, with `problem` saying why, when the
// file is not a dictionary with a `Filter` dictionary whose kinds are arrays of strings.
foundation::Expected<Filter> readFilter(const std::string& phonePath);

} // namespace substrate
