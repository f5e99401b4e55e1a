// NSError: what went wrong, for the out-parameters of operations that can fail.
//
// Operations take `Ref<NSError>* error`, which may be null when the caller does not care; on
// failure they store a new error there, on success they leave it alone. The file manager reports
// in the phone's NSCocoaErrorDomain codes and keeps the system's errno as `underlyingErrno()`.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <string>

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";

// The file-related codes of NSCocoaErrorDomain.
enum : NSInteger {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadNoSuchFileError = 260,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteInvalidFileNameError = 514,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
    NSPropertyListReadCorruptError = 3840,
    NSPropertyListWriteInvalidError = 3852,
};

class NSError : public NSObject {
    RT_DECLARE_CLASS(NSError)
public:
    NSError() = default;
    NSError(std::string domain, NSInteger code, std::string description, int underlyingErrno = 0)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)),
          errno_(underlyingErrno) {}

    static Ref<NSError> errorWithDomain(foundation::StringArg domain, NSInteger code,
                                        foundation::StringArg localizedDescription);
    // Stores an error into an out-parameter that may be null.
    static void report(Ref<NSError>* out, Ref<NSError> error) {
        if (out) *out = std::move(error);
    }

    [[nodiscard]] const std::string& domain() const { return domain_; }
    [[nodiscard]] NSInteger code() const { return code_; }
    [[nodiscard]] Ref<NSString> localizedDescription() const;
    [[nodiscard]] const std::string& localizedDescriptionText() const { return description_; }
    [[nodiscard]] int underlyingErrno() const { return errno_; }
    // "Error Domain=NSCocoaErrorDomain Code=4 "..."".
    [[nodiscard]] std::string description() const override;

private:
    std::string domain_;
    NSInteger code_ = 0;
    std::string description_;
    int errno_ = 0;
};
