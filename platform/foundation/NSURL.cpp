/*
 * Builds file URLs from phone paths and writes them out as text. Both factories and both append
 * methods end in one factory that folds the path, so a ".." component is resolved as it is
 * appended. Folding loses a trailing "/", so whether the URL names a folder is kept beside the
 * path, and equality compares both.
 */
#include "platform/foundation/NSURL.h"

#include "platform/foundation/DeviceRoot.h"

#include <cstdio>

RT_DEFINE_CLASS(NSURL, NSObject)

namespace {
// Characters a URL path keeps as they are (RFC 3986 unreserved, sub-delims, ":", "@", "/").
bool keepsInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
           std::string_view::npos;
}
} // namespace

Ref<NSURL> NSURL::fileURLWithPath(foundation::StringArg phonePath) {
    // The "/" has to be looked for in the text as given, before folding drops it. A lone "/" gives
    // false here, but the other form marks the root as a folder itself.
    return fileURLWithPath(phonePath, phonePath.view.size() > 1 && phonePath.view.back() == '/');
}

Ref<NSURL> NSURL::fileURLWithPath(foundation::StringArg phonePath, bool isDirectory) {
    std::string folded = foundation::DeviceRoot::normalise(phonePath.view);
    return make<NSURL>(std::move(folded), isDirectory || folded == "/");
}

Ref<NSString> NSURL::lastPathComponent() const {
    return make<NSString>(path_)->lastPathComponent();
}

Ref<NSString> NSURL::pathExtension() const {
    return make<NSString>(path_)->pathExtension();
}

std::string NSURL::absoluteText() const {
    std::string out = "file://";
    char hex[4];
    // Bytes are taken as unsigned, so 0xC3 gives "%C3", which with its final zero just fills
    // `hex`.
    for (unsigned char c : path_) {
        if (keepsInPath(c)) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (directory_ && out.back() != '/') out += '/';
    return out;
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(foundation::StringArg component) const {
    return URLByAppendingPathComponent(component,
                                       component.view.size() > 0 && component.view.back() == '/');
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(foundation::StringArg component,
                                              bool isDirectory) const {
    return fileURLWithPath(path_ + "/" + std::string(component.view), isDirectory);
}

bool NSURL::isEqual(const NSObject* other) const {
    auto* u = dynamic_cast<const NSURL*>(other);
    return u && u->path_ == path_ && u->directory_ == directory_;
}
