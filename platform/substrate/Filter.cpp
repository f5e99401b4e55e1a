#include "platform/substrate/Filter.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>

namespace substrate {

namespace {

// The strings of an array entry of the filter; false when the entry is there but is not an array
// of strings.
bool readStrings(const NSDictionary& filter, const char* key, std::vector<std::string>& out) {
    id value = filter.objectForKey(key);
    if (!value) return true;
    auto* array = cast<NSArray>(value);
    if (!array) return false;
    for (const auto& item : *array) {
        auto* text = cast<NSString>(item.get());
        if (!text) return false;
        out.push_back(text->string());
    }
    return true;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

bool Filter::matches(const Process& process) const {
    std::vector<bool> results;
    if (!bundles.empty())
        results.push_back(std::any_of(bundles.begin(), bundles.end(), [&](const std::string& b) {
            return contains(process.bundleIdentifiers, b);
        }));
    if (!classes.empty())
        results.push_back(std::any_of(classes.begin(), classes.end(), [](const std::string& name) {
            return objc_getClass(name.c_str()) != nullptr;
        }));
    if (!executables.empty()) results.push_back(contains(executables, process.executable));
    if (results.empty()) return false;
    return matchAny ? std::find(results.begin(), results.end(), true) != results.end()
                    : std::find(results.begin(), results.end(), false) == results.end();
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
    if (auto* mode = cast<NSString>(filter->objectForKey("Mode")))
        result.matchAny = mode->string() == "Any";
    return result;
}

} // namespace substrate
