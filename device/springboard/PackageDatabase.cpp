#include "device/springboard/PackageDatabase.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace springboard {

namespace {

namespace fs = std::filesystem;

// A status file or a list larger than this is not the database of a phone.
constexpr std::size_t kLargestDatabaseFile = std::size_t{64} << 20;

// Installed, or half-installed (an installation that was interrupted while its files moved).
bool isPresent(const ControlParagraph& p) {
    const std::string status = p.get("Status");
    return status.ends_with(" installed") || isHalfInstalled(p);
}

foundation::Status writeDurably(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    int error = 0;
    if (ec ||
        !foundation::file::write(
            path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true, &error))
        return foundation::Error{"cannot write the package database's " + path.filename().string() +
                                 " (" + (ec ? ec.message() : std::string(std::strerror(error))) +
                                 ")"};
    return {};
}

foundation::Expected<std::string> readText(const fs::path& path, bool* missing = nullptr) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    switch (foundation::file::readAll(path, bytes, kLargestDatabaseFile, &error)) {
    case foundation::file::ReadStatus::Ok:
        return std::string(bytes.begin(), bytes.end());
    case foundation::file::ReadStatus::Missing:
        if (missing) *missing = true;
        return std::string();
    case foundation::file::ReadStatus::NotRegular:
        return foundation::Error{path.string() + " is not a regular file"};
    case foundation::file::ReadStatus::TooLarge:
        return foundation::Error{path.string() + " is larger than 64 MiB"};
    case foundation::file::ReadStatus::Failed:
        break;
    }
    return foundation::Error{"cannot read " + path.string() + ": " + std::strerror(error)};
}

// A phone path and every folder above it: "/a/b" gives "/a", "/a/b".
std::vector<std::string> withParents(std::string_view path) {
    std::vector<std::string> out;
    for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos;
         slash = path.find('/', slash + 1))
        out.emplace_back(path.substr(0, slash));
    out.emplace_back(path);
    return out;
}

struct SystemPackage {
    const char* name;
    const char* version;
    const char* provides;
    const char* depends;
    const char* summary;
};

} // namespace

bool isHalfInstalled(const ControlParagraph& paragraph) {
    return paragraph.get("Status").ends_with(" half-installed");
}

fs::path DeviceTree::host(std::string_view phonePath) const {
    const std::string folded = foundation::DeviceRoot::normalise(phonePath);
    return folded == "/" ? root : root / folded.substr(1);
}

bool pathStaysInside(const fs::path& canonicalRoot, fs::path path) {
    std::error_code ec;
    while (!fs::exists(fs::symlink_status(path, ec)) && path.has_relative_path() &&
           path != canonicalRoot)
        path = path.parent_path();
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path rel = real.lexically_relative(canonicalRoot);
    return !rel.empty() && *rel.begin() != "..";
}

foundation::Expected<PackageDatabase> PackageDatabase::open(const DeviceTree& tree) {
    PackageDatabase db(tree);
    std::error_code ec;
    const fs::path canonicalRoot = fs::canonical(tree.root, ec);
    if (ec)
        return foundation::Error{"the device root " + tree.root.string() + " cannot be used (" +
                                 ec.message() + ")"};
    if (!pathStaysInside(canonicalRoot, tree.host(db.phoneFolder() + "/info/x")))
        return foundation::Error{"the package database " + db.phoneFolder() +
                                 " leads through a link out of the device root"};
    const fs::path status = tree.host(db.phoneFolder() + "/status");
    auto text = readText(status);
    if (!text) return foundation::Error{"the package database cannot be read: " + text.error()};
    auto paragraphs = parseControlParagraphs(*text);
    if (!paragraphs)
        return foundation::Error{"the package database's status file " + db.phoneFolder() +
                                 "/status does not read (" + paragraphs.error() + ")"};
    db.paragraphs_ = std::move(*paragraphs);
    return db;
}

const ControlParagraph* PackageDatabase::installed(std::string_view name) const {
    for (const ControlParagraph& p : paragraphs_)
        if (p.get("Package") == name && isPresent(p)) return &p;
    return nullptr;
}

std::vector<const ControlParagraph*> PackageDatabase::installedPackages() const {
    std::vector<const ControlParagraph*> out;
    for (const ControlParagraph& p : paragraphs_)
        if (isPresent(p)) out.push_back(&p);
    std::sort(out.begin(), out.end(), [](const ControlParagraph* a, const ControlParagraph* b) {
        return a->get("Package") < b->get("Package");
    });
    return out;
}

fs::path PackageDatabase::listPath(std::string_view name) const {
    return tree_.host(phoneFolder() + "/info/" + std::string(name) + ".list");
}

foundation::Expected<std::vector<std::string>> PackageDatabase::files(std::string_view name) const {
    if (!isValidPackageName(name))
        return foundation::Error{"'" + std::string(name) + "' is not a package name"};
    auto text = readText(listPath(name));
    if (!text) return foundation::Error{"the package database cannot be read: " + text.error()};
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        if (end > start) lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

foundation::Expected<std::map<std::string, std::string>>
PackageDatabase::owners(std::string_view except) const {
    std::map<std::string, std::string> out;
    for (const ControlParagraph* p : installedPackages()) {
        const std::string name = p->get("Package");
        if (name == except || !isValidPackageName(name)) continue;
        auto list = files(name);
        if (!list) return foundation::Error{list.error()};
        for (std::string& path : *list)
            out.emplace(std::move(path), name);
    }
    return out;
}

void PackageDatabase::record(ControlParagraph paragraph) {
    const std::string name = paragraph.get("Package");
    for (ControlParagraph& p : paragraphs_)
        if (p.get("Package") == name) {
            p = std::move(paragraph);
            return;
        }
    paragraphs_.push_back(std::move(paragraph));
}

void PackageDatabase::forget(std::string_view name) {
    std::erase_if(paragraphs_, [&](const ControlParagraph& p) { return p.get("Package") == name; });
}

foundation::Status PackageDatabase::writeStatus() const {
    std::string text;
    for (const ControlParagraph& p : paragraphs_) {
        if (!text.empty()) text += '\n';
        text += p.text();
    }
    return writeDurably(tree_.host(phoneFolder() + "/status"), text);
}

foundation::Status PackageDatabase::writeList(std::string_view name,
                                              const std::vector<std::string>& paths) const {
    if (!isValidPackageName(name))
        return foundation::Error{"'" + std::string(name) + "' is not a package name"};
    std::string text;
    for (const std::string& path : paths)
        text += path + '\n';
    return writeDurably(listPath(name), text);
}

foundation::Status PackageDatabase::removeList(std::string_view name) const {
    std::error_code ec;
    fs::remove(listPath(name), ec);
    if (ec)
        return foundation::Error{"cannot remove the list of " + std::string(name) + ": " +
                                 ec.message()};
    return {};
}

foundation::Expected<foundation::Layout> layoutOfRoot(const fs::path& root) {
    std::vector<foundation::Layout> found;
    for (foundation::Layout layout : {foundation::Layout::Rootful, foundation::Layout::Rootless}) {
        const DeviceTree tree{root, layout};
        std::error_code ec;
        if (fs::exists(tree.host(std::string(tree.folders().packageDatabase) + "/status"), ec))
            found.push_back(layout);
    }
    if (found.size() == 2)
        return foundation::Error{
            "the device root " + root.string() +
            " holds the package databases of both layouts: say which with --layout"};
    return found.empty() ? foundation::Layout::Rootful : found.front();
}

foundation::Status recordSystemPackages(const DeviceTree& tree) {
    auto db = PackageDatabase::open(tree);
    if (!db) return foundation::Error{db.error()};
    const foundation::SystemFolders& folders = tree.folders();
    const bool rootless = tree.layout == foundation::Layout::Rootless;
    const SystemPackage hooking = rootless
                                      ? SystemPackage{"ellekit", "1.1.3", "mobilesubstrate", "",
                                                      "the hooking framework the phone provides"}
                                      : SystemPackage{"mobilesubstrate", "0.9.7113", "", "",
                                                      "the hooking framework the phone provides"};
    const SystemPackage loader{"preferenceloader", rootless ? "2.2.6-1" : "2.2.6", "",
                               "mobilesubstrate", "the Settings app's loader of preference panes"};
    const std::vector<std::pair<SystemPackage, std::vector<std::string_view>>> packages = {
        {hooking, {folders.dynamicLibraries, folders.dynamicLibrariesLinkTarget}},
        {loader, {folders.preferenceLoaderEntries, folders.preferenceBundles}},
    };
    bool changed = false;
    for (const auto& [package, owned] : packages) {
        if (db->installed(package.name)) continue;
        std::vector<std::string> list = {"/."};
        std::set<std::string> seen;
        for (std::string_view folder : owned)
            if (!folder.empty())
                for (std::string& path : withParents(folder))
                    if (seen.insert(path).second) list.push_back(std::move(path));
        ControlParagraph p;
        p.set("Package", package.name);
        p.set("Status", "install ok installed");
        p.set("Essential", "yes");
        p.set("Priority", "required");
        p.set("Section", "System");
        p.set("Maintainer", "The simulated phone <device@ondaline.invalid>");
        p.set("Architecture", std::string(folders.packageArchitecture));
        p.set("Version", package.version);
        if (*package.provides) p.set("Provides", package.provides);
        if (*package.depends) p.set("Depends", package.depends);
        p.set("Description", std::string(package.summary) + "\n Built into the simulated phone (" +
                                 std::string(folders.name) + " layout).");
        if (foundation::Status s = db->writeList(package.name, list); !s) return s;
        db->record(std::move(p));
        changed = true;
    }
    return changed ? db->writeStatus() : foundation::Status{};
}

} // namespace springboard
