#include "platform/preferences/PaneBundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace preferences {

namespace {
// Resource names are plain relative names: no absolute paths and no "..".
bool isPlainRelative(const std::filesystem::path& p) {
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path parts, so a name such as "a..b" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
} // namespace

std::optional<std::filesystem::path> PaneBundle::pathForResource(std::string_view name,
                                                                 std::string_view type,
                                                                 std::string_view directory) const {
    if (name.empty()) return std::nullopt;
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    const std::filesystem::path relative = std::filesystem::path(directory) / file;
    // Checked after joining, because an absolute file name would replace the directory in the
    // join.
    if (!isPlainRelative(relative)) return std::nullopt;
    std::filesystem::path full = folder() / relative;
    std::error_code ec;
    // With the error code a failed lookup counts as not found instead of throwing.
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    return full;
}

bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path top = std::filesystem::canonical(folder, ec);
    if (ec) return false;
    auto [topEnd, realAt] = std::mismatch(top.begin(), top.end(), real.begin(), real.end());
    return topEnd == top.end();
}

foundation::Expected<std::filesystem::path>
bundleExecutable(const std::filesystem::path& bundleFolder, std::string_view name) {
    const std::string quoted =
        "CFBundleExecutable \"" + std::string(name) + "\" of " + bundleFolder.string();
    const std::filesystem::path relative(name);
    if (name.empty() || name.find('\0') != std::string_view::npos || !isPlainRelative(relative))
        return foundation::Error{quoted +
                                 " is not a file of the bundle (a relative name without \"..\")"};
    const std::filesystem::path full = bundleFolder / relative;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(full, ec);
    if (ec) return foundation::Error{quoted + " does not exist"};
    if (!isInsideFolder(real, bundleFolder))
        return foundation::Error{quoted + " leads out of the bundle, to " + real.string()};
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return foundation::Error{quoted + " is not a regular file"};
    return real;
}

std::optional<PaneBundle> bundleForClass(Class cls) {
    static const SEL specifiers = rt::sel("specifiers");
    const Class base = objc_getClass("PSListController");
    // Walks up to, but not including, PSListController, so a subclass without its own `specifiers`
    // gets the bundle of the nearest superclass that has one.
    for (Class c = cls; c && c != base; c = class_getSuperclass(c)) {
        Method own = c->ownMethod(specifiers);
        if (!own) continue;
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(method_getImplementation(own)), &info) == 0 ||
            !info.dli_fname || !*info.dli_fname)
            return std::nullopt;
        std::error_code ec;
        // The loader may report a relative or linked path; this resolves it, and a plain absolute
        // path is the fallback.
        std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname, ec);
        if (ec) library = std::filesystem::absolute(info.dli_fname);
        return PaneBundle{library};
    }
    return std::nullopt;
}

} // namespace preferences
