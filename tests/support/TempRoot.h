// A fresh device root in a temporary folder for one test, with the phone's standard folders.
#pragma once

#include "platform/foundation/DeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// Owns the folder from construction to destruction. Copying is deleted because two owners would
// both remove the same folder.
class TempRoot {
public:
    TempRoot() {
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // string and path_ is taken from it afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
        // Must come before the first host call, which resolves phone paths through DeviceRoot and
        // not through path_.
        foundation::DeviceRoot::set(path_);
        std::filesystem::create_directories(host("/var/mobile/Library/Preferences"));
    }
    ~TempRoot() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path host(const std::string& phonePath) const {
        return foundation::DeviceRoot::resolve(phonePath);
    }
    // Creates missing parent folders first and replaces the contents of an existing file.
    void write(const std::string& phonePath, const std::string& bytes) const {
        auto p = host(phonePath);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    [[nodiscard]] std::string read(const std::string& phonePath) const {
        std::ifstream in(host(phonePath), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path path_;
};

// Runs a command and returns its standard output (tests use python3's plistlib and ffprobe).
inline std::string capture(const std::string& command) {
    std::string out;
    // If popen fails the result is empty; the command's exit status is not reported either way.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace testsupport
