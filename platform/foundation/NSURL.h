// NSURL: file URLs for phone paths ("file:///var/mobile/...").
//
// Only file URLs are needed on this phone. A URL made from a path keeps the path folded
// (DeviceRoot::normalise: "." and ".." resolved, no trailing "/"); a relative path is taken from
// the root of the phone. `absoluteString` percent-encodes the characters a URL path cannot hold
// and ends in "/" for a folder.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/runtime/Object.h"

#include <string>

class NSURL : public NSObject {
    RT_DECLARE_CLASS(NSURL)
public:
    NSURL() = default;
    NSURL(std::string path, bool isDirectory) : path_(std::move(path)), directory_(isDirectory) {}

    static Ref<NSURL> fileURLWithPath(foundation::StringArg phonePath);
    static Ref<NSURL> fileURLWithPath(foundation::StringArg phonePath, bool isDirectory);

    [[nodiscard]] Ref<NSString> path() const { return make<NSString>(path_); }
    [[nodiscard]] const std::string& pathText() const { return path_; }
    [[nodiscard]] Ref<NSString> lastPathComponent() const;
    [[nodiscard]] Ref<NSString> pathExtension() const;
    [[nodiscard]] bool isFileURL() const { return true; }
    [[nodiscard]] bool hasDirectoryPath() const { return directory_; }
    [[nodiscard]] Ref<NSString> absoluteString() const { return make<NSString>(absoluteText()); }
    [[nodiscard]] std::string absoluteText() const;
    [[nodiscard]] Ref<NSURL> URLByAppendingPathComponent(foundation::StringArg component) const;
    [[nodiscard]] Ref<NSURL> URLByAppendingPathComponent(foundation::StringArg component,
                                                         bool isDirectory) const;

    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override { return absoluteText(); }

private:
    std::string path_ = "/";
    bool directory_ = false;
};
