#include "platform/substrate/Filter.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace substrate {

namespace {

// The strings of an array entry of the filter; false when the entry is there but is not an array
// of strings.
bool readStrings(const NSDictionary& filter, const char* key,
                 std::optional<std::vector<std::string>>& out) {
    id value = filter.objectForKey(key);
    if (!value) return true;
    auto* array = cast<NSArray>(value);
    if (!array) return false;
    out.emplace();
    for (const auto& item : *array) {
        auto* text = cast<NSString>(item.get());
        if (!text) return false;
        out->push_back(text->string());
    }
    return true;
}

// A version bound: a number, or a string that is one number and nothing else (the text form has
// no numbers).
std::optional<double> versionBound(id value) {
    if (auto* n = cast<NSNumber>(value)) {
        if (n->kind() == NSNumber::Kind::Boolean) return std::nullopt;
        return n->doubleValue();
    }
    auto* text = cast<NSString>(value);
    if (!text) return std::nullopt;
    const std::string& s = text->string();
    const char* first = s.data();
    const char* last = s.data() + s.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::string Filter::mismatch(const Process& process) const {
    if (minVersion) {
        const double v = process.coreFoundationVersion;
        const bool inside = *minVersion <= v && (!maxVersion || v < *maxVersion);
        if (!inside)
            return "its CoreFoundationVersion " +
                   (maxVersion ? "[" + number(*minVersion) + ", " + number(*maxVersion) + ")"
                               : "[" + number(*minVersion) + "]") +
                   " leaves out " + number(v) + ", the version of " + process.executable;
    }
    // Each kind the filter names, with why it does not match (empty when it does).
    std::vector<std::string> failures;
    std::size_t named = 0;
    auto check = [&](const char* key, const std::optional<std::vector<std::string>>& names,
                     auto&& matchesOne, const std::string& what) {
        if (!names) return;
        ++named;
        if (names->empty()) {
            failures.push_back(std::string("its ") + key + " list is empty");
            return;
        }
        if (std::none_of(names->begin(), names->end(), matchesOne))
            failures.push_back(std::string("its ") + key + " (" + quotedList(*names) + ") " + what);
    };
    check("Bundles", bundles,
          [&](const std::string& b) { return contains(process.bundleIdentifiers, b); },
          "names no bundle loaded in " + process.executable);
    check("Executables", executables,
          [&](const std::string& e) { return e == process.executable; },
          "does not name " + process.executable);
    check("Classes", classes,
          [](const std::string& name) { return objc_getClass(name.c_str()) != nullptr; },
          "names no class the runtime has");
    if (named == 0) return "its filter names no Bundles, Executables or Classes";
    if (matchAny) {
        if (failures.size() < named) return {};
        std::string all = "with Mode = Any, none of its kinds matches: ";
        for (std::size_t i = 0; i < failures.size(); ++i) all += (i ? "; " : "") + failures[i];
        return all;
    }
    return failures.empty() ? std::string() : failures.front();
}

foundation::Expected<Filter> readFilter(const std::string& phonePath) {
    foundation::Expected<Ref<NSObject>> read = foundation::plist::readFileWithError(phonePath);
    if (!read) return foundation::Error{read.error()};
    Ref<NSDictionary> root = cast<NSDictionary>(read->get());
    if (!root) return foundation::Error{"its root is not a dictionary"};
    auto* filter = cast<NSDictionary>(root->objectForKey("Filter"));
    if (!filter) {
        return foundation::Error{"it has no Filter dictionary"};
    }
    Filter result;
    for (auto [key, list] :
         {std::pair{"Bundles", &result.bundles}, std::pair{"Classes", &result.classes},
          std::pair{"Executables", &result.executables}})
        if (!readStrings(*filter, key, *list))
            return foundation::Error{std::string("its ") + key + " is not an array of strings"};
    if (id version = filter->objectForKey("CoreFoundationVersion")) {
        auto* bounds = cast<NSArray>(version);
        std::optional<double> low, high;
        if (bounds && (bounds->count() == 1 || bounds->count() == 2)) {
            low = versionBound(bounds->objectAtIndex(0));
            if (bounds->count() == 2) high = versionBound(bounds->objectAtIndex(1));
        }
        if (!low || (bounds->count() == 2 && !high))
            return foundation::Error{"its CoreFoundationVersion is not a list of one or two numbers"};
        result.minVersion = low;
        result.maxVersion = high;
    }
    if (auto* mode = cast<NSString>(filter->objectForKey("Mode")))
        result.matchAny = mode->string() == "Any";
    return result;
}

} // namespace substrate
