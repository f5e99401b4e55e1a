// NSData: an immutable run of bytes, such as the content of a file.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class NSData : public NSObject {
    RT_DECLARE_CLASS(NSData)
public:
    NSData() = default;
    explicit NSData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    static Ref<NSData> dataWithBytes(const void* bytes, NSUInteger length);
    // The whole file at a phone path; null when it is missing, not a regular file or unreadable.
    static Ref<NSData> dataWithContentsOfFile(foundation::StringArg phonePath);

    [[nodiscard]] NSUInteger length() const { return bytes_.size(); }
    [[nodiscard]] const std::uint8_t* bytes() const { return bytes_.data(); }
    [[nodiscard]] std::span<const std::uint8_t> span() const { return bytes_; }
    [[nodiscard]] const std::vector<std::uint8_t>& vector() const { return bytes_; }
    // The phone path the bytes were read from (dataWithContentsOfFile); empty otherwise.
    [[nodiscard]] const std::string& sourcePath() const { return sourcePath_; }

    // Writes the bytes to a phone path, atomically when asked (FileIO.h). False on failure.
    bool writeToFile(foundation::StringArg phonePath, bool atomically) const;

    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    // "{length = 3, bytes = 0x0a0b0c}"; past 24 bytes only the first and last 8 show.
    [[nodiscard]] std::string description() const override;

private:
    std::vector<std::uint8_t> bytes_;
    std::string sourcePath_;
};
