// Success, or a message saying what went wrong: what the springboard's boot, shutdown and loading
// steps answer. Several steps' messages join into one with `add`.
#pragma once

#include <string>

namespace springboard {

struct [[nodiscard]] Status {
    std::string error; // empty on success

    [[nodiscard]] bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
    // Appends another step's failure, if any, on a line of its own.
    void add(const Status& other) {
        if (other.ok()) return;
        if (!error.empty()) error += '\n';
        error += other.error;
    }
};

} // namespace springboard
