// The one result type of the platform and the device: a value or a message saying what went wrong.
//
// Files, codecs, devices, libraries and packages fail for reasons outside the program (a missing
// folder, a corrupt file, no sound card, a full disk). Such failures are returned as values so the
// caller decides what to show; nothing throws for them. `Status` is the result of an operation
// that yields nothing; several steps' failures join into one with `add`.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
    std::string message;
};

template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The message of a failed result; empty for a successful one.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).message;
    }

private:
    std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : failed_(true), message_(std::move(error.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The message of a failure; empty on success.
    const std::string& error() const { return message_; }

    // Appends another step's failure, if any, on a line of its own.
    void add(const Expected<void>& other) {
        if (other.ok()) return;
        if (failed_) message_ += '\n';
        failed_ = true;
        message_ += other.message_;
    }

private:
    bool failed_ = false;
    std::string message_;
};

// An operation that yields nothing but can fail.
using Status = Expected<void>;

// A failure with the message, or success when it is empty: for a step that keeps the message of
// its last attempt.
inline Status failureIfAny(std::string message) {
    if (message.empty()) return {};
    return Error{std::move(message)};
}

} // namespace foundation
