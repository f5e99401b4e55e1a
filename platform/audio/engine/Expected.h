// Results that carry either a value or an error message.
//
// The engine talks to files, codecs and devices, and each of those can fail for reasons outside
// the program (a missing folder, a corrupt file, no sound card). Such failures are returned as
// values so the caller decides what to show; nothing in the engine throws for them.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace audio {

struct Error {
    std::string message;
};

template <class T> class Expected {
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

template <> class Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : failed_(true), message_(std::move(error.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

// An operation that yields nothing but can fail.
using Status = Expected<void>;

} // namespace audio
