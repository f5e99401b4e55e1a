#include "platform/preferences/SpecifierFile.h"

#include "platform/foundation/FileIO.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"

#include <vector>

namespace preferences {

namespace {

void log(const std::string& text) {
    foundation::SystemLog::shared().write("preferences: " + text);
}

// A missing key and a value that is not a string both give "", so callers treat the two alike.
std::string text(const NSDictionary* item, const char* key) {
    auto* s = cast<NSString>(item->objectForKey(key));
    return s ? s->string() : std::string();
}

// Without "set" an item gets the selector setPreferenceValue:specifier:, while without "action",
// whose fallback is null, it gets a null selector.
SEL selectorOr(const NSDictionary* item, const char* key, const char* fallback) {
    const std::string name = text(item, key);
    if (!name.empty()) return rt::sel(name);
    return fallback ? rt::sel(fallback) : nullptr;
}

} // namespace

Ref<PSSpecifier> specifierFromItem(const NSDictionary* item, id target, const std::string& where) {
    if (!item) {
        log(where + ": an item is not a dictionary; skipped");
        return nullptr;
    }
    const std::string cellName = text(item, "cell");
    std::optional<PSCellType> type = cellTypeNamed(cellName);
    if (!type) {
        log(where + ": unknown cell type \"" + cellName + "\" (\"" + text(item, "label") +
            "\"); shown as a plain cell");
        type = kPlainCell;
    }
    const std::string label = text(item, "label");
    const std::string identifier = text(item, "id");
    Ref<PSSpecifier> s = PSSpecifier::preferenceSpecifierNamed(
        label, target, selectorOr(item, "set", "setPreferenceValue:specifier:"),
        selectorOr(item, "get", "readPreferenceValue:"), *type);
    if (!identifier.empty()) s->setIdentifier(identifier);
    s->setAction(selectorOr(item, "action", nullptr));
    for (const NSDictionary::Entry& e : *item)
        s->setProperty(e.value.get(), e.key);
    return s;
}

Ref<NSDictionary> readSpecifierFile(const std::filesystem::path& hostPath) {
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(hostPath, bytes, foundation::plist::kMaxFileSize) !=
        foundation::file::ReadStatus::Ok)
        return nullptr;
    Ref<NSDictionary> root = cast<NSDictionary>(foundation::plist::parse(bytes));
    if (!root || !cast<NSArray>(root->objectForKey("items"))) return nullptr;
    return root;
}

foundation::Expected<std::filesystem::path>
bundleSpecifierFile(const std::filesystem::path& bundleFolder) {
    std::vector<std::string> names;
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(bundleFolder / "Info.plist", bytes,
                                  foundation::plist::kMaxFileSize) ==
        foundation::file::ReadStatus::Ok)
        if (auto info = cast<NSDictionary>(foundation::plist::parse(bytes))) {
            const std::string executable = text(info.get(), "CFBundleExecutable");
            if (!executable.empty() && executable.find('/') == std::string::npos &&
                executable != "..")
                names.push_back(executable + ".plist");
        }
    names.push_back(bundleFolder.stem().string() + ".plist");
    names.push_back("Root.plist");
    std::string tried;
    for (const std::string& name : names) {
        if (name == "Info.plist") continue;
        if (readSpecifierFile(bundleFolder / name)) return bundleFolder / name;
        tried += (tried.empty() ? "" : ", ") + name;
    }
    return foundation::Error{"the bundle " + bundleFolder.string() +
                             " has no specifier file (looked for " + tried + ")"};
}

Ref<NSMutableArray> loadSpecifierFile(const std::filesystem::path& hostPath, id target) {
    Ref<NSMutableArray> list = make<NSMutableArray>();
    const std::string where = hostPath.string();
    std::vector<std::uint8_t> bytes;
    int error = 0;
    const auto status =
        foundation::file::readAll(hostPath, bytes, foundation::plist::kMaxFileSize, &error);
    if (status != foundation::file::ReadStatus::Ok) {
        log("cannot read the specifier file " + where);
        return list;
    }
    auto root = cast<NSDictionary>(foundation::plist::parse(bytes));
    // `items` is a borrowed pointer into `root`, which has to stay alive until the loop below is
    // done.
    auto* items = root ? cast<NSArray>(root->objectForKey("items")) : nullptr;
    if (!items) {
        log(where + " is not a specifier file (a dictionary with an \"items\" array)");
        return list;
    }
    // The cast turns an element of another type into null, which specifierFromItem logs and skips.
    for (const Ref<NSObject>& item : *items)
        if (Ref<PSSpecifier> s = specifierFromItem(cast<NSDictionary>(item.get()), target, where))
            list->addObject(s.get());
    return list;
}

} // namespace preferences
