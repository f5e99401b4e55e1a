// NSFileManager: files and folders of the phone.
//
// Every path is a phone path, resolved inside the device root (DeviceRoot.h), so nothing here
// can reach a file outside it. Operations that can fail return false or null and, when the caller
// passes one, store an NSError (NSCocoaErrorDomain codes, errno kept) in the out-parameter.
//
// Listings give the entries in the order the file system returns them, hidden ones included,
// without "." and "..". Names are kept as the bytes the file system holds, even when they are not
// valid UTF-8, so that every listed name still reaches its file.
//
// Moving never replaces: it fails when the target exists (rename with RENAME_NOREPLACE, falling
// back to link-and-unlink, or to a copy across file systems). Attributes may carry
// "NSFilePosixPermissions" (a number), applied with chmod to what the call creates, less the
// process's file-creation mask, as mkdir(2) and open(2) do (0777 under mask 022 is 0755).
#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/runtime/Object.h"

inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions";
inline constexpr const char* NSFileSize = "NSFileSize";
inline constexpr const char* NSFileType = "NSFileType";
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";
inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";

// Options of contentsOfDirectoryAtURL.
enum : NSUInteger {
    NSDirectoryEnumerationSkipsHiddenFiles = 1 << 2,
};

class NSFileManager : public NSObject {
    RT_DECLARE_CLASS(NSFileManager)
public:
    static NSFileManager* defaultManager();

    [[nodiscard]] bool fileExistsAtPath(foundation::StringArg path) const;
    [[nodiscard]] bool fileExistsAtPath(foundation::StringArg path, bool* isDirectory) const;

    bool createDirectoryAtPath(foundation::StringArg path, bool withIntermediateDirectories,
                               const NSDictionary* attributes, Ref<NSError>* error) const;
    // Creates or replaces the file (atomically) with the bytes; null contents make it empty.
    bool createFileAtPath(foundation::StringArg path, const NSData* contents,
                          const NSDictionary* attributes) const;

    // Entry names (NSString); null on failure.
    Ref<NSArray> contentsOfDirectoryAtPath(foundation::StringArg path, Ref<NSError>* error) const;
    // Entry URLs (NSURL) inside the folder; `keys` is accepted and not needed here.
    Ref<NSArray> contentsOfDirectoryAtURL(const NSURL* url, const NSArray* keys, NSUInteger options,
                                          Ref<NSError>* error) const;

    bool moveItemAtPath(foundation::StringArg from, foundation::StringArg to,
                        Ref<NSError>* error) const;
    bool copyItemAtPath(foundation::StringArg from, foundation::StringArg to,
                        Ref<NSError>* error) const;
    // Removes a file, or a folder with everything in it. The device root itself stays.
    bool removeItemAtPath(foundation::StringArg path, Ref<NSError>* error) const;

    // NSFileSize, NSFileType, NSFilePosixPermissions and NSFileModificationDate of the entry
    // itself (a symbolic link is not followed); null on failure.
    Ref<NSDictionary> attributesOfItemAtPath(foundation::StringArg path, Ref<NSError>* error) const;
};
