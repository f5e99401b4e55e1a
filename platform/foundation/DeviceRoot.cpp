#include "platform/foundation/DeviceRoot.h"

#include <cstdlib>
#include <vector>

namespace foundation {

namespace {
std::filesystem::path& rootStorage() {
    static auto* root = new std::filesystem::path(DeviceRoot::defaultFolder());
    return *root;
}
} // namespace

std::filesystem::path DeviceRoot::defaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "ondaline" / "device";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "ondaline" /
           "device";
}

void DeviceRoot::set(const std::filesystem::path& hostFolder) {
    // Made absolute now, so a later change of working directory cannot move the root.
    rootStorage() = std::filesystem::absolute(hostFolder).lexically_normal();
}

const std::filesystem::path& DeviceRoot::get() { return rootStorage(); }

std::string DeviceRoot::normalise(std::string_view phonePath) {
    // One pass, into the result: a part is appended after its '/', ".." takes the last part
    // off again.
    std::string out;
    out.reserve(phonePath.size() + 1);
    std::size_t i = 0;
    while (i <= phonePath.size()) {
        std::size_t j = phonePath.find('/', i);
        if (j == std::string_view::npos) j = phonePath.size();
        std::string_view part = phonePath.substr(i, j - i);
        if (part == "..") {
            out.resize(out.empty() ? 0 : out.rfind('/'));
        } else if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = j + 1;
    }
    if (out.empty()) out.push_back('/');
    return out;
}

namespace {
// An absolute path that folding would leave as it is: no empty, "." or ".." component and no
// trailing slash. (Most paths are: the add-on's fixed ones, read fifty times a second.)
bool alreadyFolded(std::string_view phonePath) {
    if (phonePath.size() < 2 || phonePath.front() != '/' || phonePath.back() == '/') return false;
    for (std::size_t start = 1; start <= phonePath.size();) {
        std::size_t end = phonePath.find('/', start);
        if (end == std::string_view::npos) end = phonePath.size();
        const std::string_view part = phonePath.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::string DeviceRoot::resolveText(std::string_view phonePath) {
    std::string folded = alreadyFolded(phonePath) ? std::string(phonePath) : normalise(phonePath);
    const std::string& root = get().native();
    if (folded == "/") return root;
    // The root is absolute and normal; the folded path starts with its one '/'.
    if (!root.empty() && root.back() == '/') folded.erase(0, 1);
    return root + folded;
}


std::filesystem::path DeviceRoot::resolve(std::string_view phonePath) {
    return std::filesystem::path(resolveText(phonePath));
}

std::string DeviceRoot::phonePathOf(const std::filesystem::path& hostPath) {
    auto rel = std::filesystem::absolute(hostPath).lexically_normal().lexically_relative(get());
    // Outside the root when the relative path climbs: its first component is "..", which a name
    // such as "..cache" inside the root is not.
    if (rel.empty() || *rel.begin() == "..") return {};
    std::string s = rel.generic_string();
    return s == "." ? "/" : "/" + s;
}

} // namespace foundation
