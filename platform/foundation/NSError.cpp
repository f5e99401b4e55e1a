/*
 * Copies the caller's text into strings the new NSError owns and renders errors as one line of
 * text; errors made by errorWithDomain have an underlyingErrno of 0.
 */
#include "platform/foundation/NSError.h"

RT_DEFINE_CLASS(NSError, NSObject)

Ref<NSError> NSError::errorWithDomain(foundation::StringArg domain, NSInteger code,
                                      foundation::StringArg localizedDescription) {
    return make<NSError>(std::string(domain.view), code, std::string(localizedDescription.view));
}

Ref<NSString> NSError::localizedDescription() const {
    return make<NSString>(description_);
}

std::string NSError::description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + description_ +
           "\"";
}
