// Runs `ondaline-sim run` on a script in a fresh device root and reads back what it wrote.
#pragma once

#include "tests/support/TempRoot.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace simtest {

// Runs a simulator script in a child process and lets a test inspect the result. A SimRun owns a
// temporary folder for the script, the device root, the error text and the dumps; run() blocks
// until the child ends, so dump() comes after it to parse what the script wrote. The free
// functions search that parsed state, and the view searches return pointers into it, so the JSON
// must outlive them.
struct Run {
    int exitCode = -1;
    std::string errors; // standard error
};

class SimRun {
public:
    SimRun() {
        // mkdtemp overwrites the six X characters in place, so the string must be writable and
        // holds the real path afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-simtest-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir_ = tmpl;
        std::filesystem::create_directories(root());
    }
    ~SimRun() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    [[nodiscard]] std::filesystem::path root() const { return dir_ / "root"; }
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    [[nodiscard]] std::string dumpPath(const std::string& name = "dump.json") const {
        return file(name).string();
    }

    // Runs the script text (written to script.txt); "DUMP" in it stands for the dump path.
    Run run(std::string script) const {
        // The match is case-sensitive, so in "dump DUMP" the command word stays and the second
        // word becomes the path.
        for (std::size_t at; (at = script.find("DUMP")) != std::string::npos;)
            script.replace(at, 4, dumpPath());
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the child reads it.
        std::ofstream(file("script.txt")) << script;
        std::string cmd = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim run " +
                          file("script.txt").string() + " --root " + root().string() + " 2>" +
                          file("stderr.txt").string();
        Run r;
        int status = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(file("stderr.txt"));
        r.errors.assign(std::istreambuf_iterator<char>(err), {});
        return r;
    }

    [[nodiscard]] nlohmann::json dump(const std::string& name = "dump.json") const {
        std::ifstream in(dumpPath(name));
        // A missing or empty dump makes parse throw.
        return nlohmann::json::parse(in);
    }

    [[nodiscard]] std::filesystem::path device(const std::string& phonePath) const {
        // The leading slash is dropped because joining an absolute path would discard root():
        // "/var/x" becomes root/var/x.
        return root() / phonePath.substr(1);
    }

private:
    std::filesystem::path dir_;
};

// Depth-first search of the dumped view tree.
inline const nlohmann::json* findView(const nlohmann::json& view,
                                      const std::function<bool(const nlohmann::json&)>& match) {
    if (view.is_null()) return nullptr;
    // A view is tested before its subviews, so an outer match wins over a nested one.
    if (match(view)) return &view;
    for (const auto& sub : view["subviews"])
        if (const auto* found = findView(sub, match)) return found;
    return nullptr;
}

inline const nlohmann::json* viewInIvar(const nlohmann::json& state, const std::string& ivar) {
    return findView(state["views"], [&](const nlohmann::json& v) {
        // contains() must come first, since indexing const JSON with an absent key is undefined.
        return v.contains("ivar") && v["ivar"] == ivar;
    });
}

inline std::size_t countTimers(const nlohmann::json& state, const std::string& selector) {
    std::size_t n = 0;
    for (const auto& t : state["timers"])
        if (t["selector"] == selector) ++n;
    return n;
}

inline bool logHas(const nlohmann::json& state, const std::string& line) {
    // The whole text must be equal; a fragment does not match.
    for (const auto& l : state["log"])
        if (l["text"] == line) return true;
    return false;
}

} // namespace simtest
