// A live phone for tests: `ondaline-sim window --headless` (or any other run of the program) in a
// child process, driven through its console and ended by `quit`, a signal or a kill.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace simtest {

// `ondaline-sim window --headless` running in a folder (where it writes live-out.txt and
// live-err.txt) on a device root, with its console on a pipe.
class LivePhone {
public:
    explicit LivePhone(const std::filesystem::path& dir, const std::string& root = "root")
        : LivePhone(dir, {"window", "--headless", "--mic", "tone", "440", "-20", "--root", root}) {}
    // Any `ondaline-sim ARGS` so, with more environment ("TMPDIR=...").
    LivePhone(const std::filesystem::path& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {}) {
        // Made before the fork: the child only calls what is safe there.
        const std::string sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";
        std::vector<char*> argv{const_cast<char*>(sim.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int console[2];
        if (pipe(console) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            dup2(console[0], STDIN_FILENO);
            close(console[0]);
            close(console[1]);
            if (chdir(dir.c_str()) != 0) _exit(127);
            const int out = open("live-out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("live-err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            for (const std::string& e : environment)
                putenv(const_cast<char*>(e.c_str()));
            execv(sim.c_str(), argv.data());
            _exit(127);
        }
        close(console[0]);
        console_ = console[1];
    }
    ~LivePhone() {
        if (console_ >= 0) close(console_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LivePhone(const LivePhone&) = delete;
    LivePhone& operator=(const LivePhone&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    void type(const std::string& lines) const {
        if (write(console_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            throw std::runtime_error("console write");
    }
    void signal(int number) const { kill(pid_, number); }
    // Waits for the phone to end by itself (after `quit`), or kills it; its wait status.
    int end(bool kill9) {
        if (kill9) kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int console_ = -1;
};

} // namespace simtest
