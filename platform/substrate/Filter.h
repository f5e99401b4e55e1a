// A library's filter: the property list beside it in the add-on folder that says which processes
// load it, decided as the phone's hooking framework decides.
//
//   Filter = { CoreFoundationVersion = ( 1140.10, 1240.10 ); Bundles = ( com.apple.springboard );
//              Classes = ( ... ); Executables = ( SpringBoard ); Mode = Any; };
//
// - `CoreFoundationVersion`, when present, is checked first: one bound [min] means min <= version,
//   two bounds [min, max) mean min <= version < max (so equal bounds match no version). The
//   version is the CoreFoundation number of the system the process runs on. The bounds may be
//   numbers or, as the text form writes them, strings holding numbers.
// - Then each kind the filter names: `Bundles` matches when one of its names is a bundle loaded in
//   the process (its own or a framework's, e.g. "com.apple.UIKit"), `Executables` when one is the
//   process's executable name, `Classes` when one is a class the runtime has. An empty list
//   matches nothing. Every kind named must match, unless `Mode` is "Any", when one is enough. A
//   filter that names no kind matches nothing.
// - Other keys are ignored.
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
    double coreFoundationVersion = 0;           // of the system it runs on, e.g. 1145.15
};

struct Filter {
    // CoreFoundationVersion: [minVersion] or [minVersion, maxVersion); none when absent.
    std::optional<double> minVersion;
    std::optional<double> maxVersion;
    // Each kind: none when the filter does not name it, else its names (perhaps none).
    std::optional<std::vector<std::string>> bundles;
    std::optional<std::vector<std::string>> classes;
    std::optional<std::vector<std::string>> executables;
    bool matchAny = false; // Mode = "Any"

    // Why the library is not to be loaded into `process` ("its Bundles names no bundle loaded in
    // SpringBoard"); empty when it is.
    [[nodiscard]] std::string mismatch(const Process& process) const;
    [[nodiscard]] bool matches(const Process& process) const { return mismatch(process).empty(); }
};

// The filter in a property-list file at a phone path. An error saying why when the file is not a
// property list, has no `Filter` dictionary, a kind that is not an array of strings or a
// `CoreFoundationVersion` that is not one or two numbers.
foundation::Expected<Filter> readFilter(const std::string& phonePath);

} // namespace substrate
