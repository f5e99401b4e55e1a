#include "platform/substrate/ExtensionLoader.h"

#include "platform/foundation/DeviceLayout.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <filesystem>

namespace substrate {

namespace {

void log(const std::string& text) {
    foundation::SystemLog::shared().write("MobileSubstrate: " + text);
}

// The library files of the add-on folder, by name.
std::vector<std::string> libraryNames() {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path folder =
        foundation::DeviceRoot::resolve(foundation::DeviceLayout::folders().dynamicLibraries);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > std::string_view(kLibrarySuffix).size() && name.ends_with(kLibrarySuffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

ExtensionLoader::~ExtensionLoader() {
    (void)unloadAll(); // nobody is left to hear about a failure
}

foundation::Status ExtensionLoader::loadAll(const Process& process) {
    if (!loaded_.empty())
        return foundation::Error{"the add-ons of " + process.executable + " are already loaded"};
    const std::string folder(foundation::DeviceLayout::folders().dynamicLibraries);
    for (const std::string& name : libraryNames()) {
        const std::string stem =
            name.substr(0, name.size() - std::string_view(kLibrarySuffix).size());
        const std::string library = folder + "/" + name;
        const std::string filterPath = folder + "/" + stem + ".plist";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(foundation::DeviceRoot::resolve(filterPath), ec)) {
            log("skipped " + library + ": it has no filter " + stem + ".plist");
            continue;
        }
        foundation::Expected<Filter> filter = readFilter(filterPath);
        if (!filter) {
            log("skipped " + library + ": its filter " + stem +
                ".plist cannot be read: " + filter.error());
            continue;
        }
        if (std::string why = filter->mismatch(process); !why.empty()) {
            log("skipped " + library + ": " + why);
            continue;
        }
        // dlopen would wait for ever on a FIFO.
        if (!std::filesystem::is_regular_file(foundation::DeviceRoot::resolve(library), ec)) {
            log("skipped " + library + ": it is not a regular file");
            continue;
        }
        auto loaded = std::make_unique<DynamicLibrary>("add-on " + name);
        if (foundation::Status s = loaded->load(foundation::DeviceRoot::resolve(library).string());
            !s) {
            log("skipped " + library + ": " + s.error());
            continue;
        }
        log("loaded " + library);
        loaded_.push_back({library, std::move(loaded)});
    }
    return {};
}

foundation::Status ExtensionLoader::unloadAll() {
    foundation::Status all;
    // An entry is popped even when its unload failed, so the loop ends, loaded_ is left empty and
    // loadAll can run again.
    while (!loaded_.empty()) {
        all.add(loaded_.back().library->unload());
        loaded_.pop_back();
    }
    return all;
}

std::vector<std::string> ExtensionLoader::loaded() const {
    std::vector<std::string> paths;
    for (const Loaded& l : loaded_)
        paths.push_back(l.phonePath);
    return paths;
}

} // namespace substrate
