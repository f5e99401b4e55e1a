/*
 * File operations on phone paths: each is resolved through DeviceRoot to a host path and then
 * carried out with system calls or std::filesystem. Making a folder, moving, copying and removing
 * first ask the disk layer to admit the change, and a non-zero answer is an errno that ends the
 * operation. Failures with an error parameter go through fail, which turns the errno into a Cocoa
 * code and keeps the original. After creating a folder, moving or removing, the parent folder is
 * synced so that the changed name reaches the disk.
 */
#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/Durable.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FolderListingCache.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/SimulatedDisk.h"
#include "platform/runtime/Runtime.h"

#include <cerrno>
#include <cstdio> // renameat2
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

RT_DEFINE_CLASS(NSFileManager, NSObject)

namespace {

namespace fs = std::filesystem;
using foundation::DeviceRoot;
using foundation::StringArg;
namespace disk = foundation::disk;
namespace durable = foundation::durable;

// The direction matters for missing items, permissions and unknown errors: ENOENT gives code 4
// when writing and 260 when reading. The other groups give the same code either way.
NSInteger cocoaCode(int err, bool writing) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return writing ? NSFileNoSuchFileError : NSFileReadNoSuchFileError;
    case EEXIST:
    case ENOTEMPTY:
        return NSFileWriteFileExistsError;
    case EACCES:
    case EPERM:
    case EROFS:
        return writing ? NSFileWriteNoPermissionError : NSFileReadNoPermissionError;
    case ENOSPC:
    case EDQUOT:
        return NSFileWriteOutOfSpaceError;
    case ENAMETOOLONG:
    case EINVAL:
        return NSFileWriteInvalidFileNameError;
    default:
        return writing ? NSFileWriteUnknownError : NSFileReadUnknownError;
    }
}

// Reports a failed operation and answers false, so call sites read `return fail(...)`.
bool fail(Ref<NSError>* out, int err, const char* what, std::string_view path, bool writing) {
    NSError::report(out, make<NSError>(NSCocoaErrorDomain, cocoaCode(err, writing),
                                       std::string(what) + " \"" + std::string(path) +
                                           "\": " + std::strerror(err),
                                       err));
    return false;
}

// The process's file-creation mask. Read from /proc, because umask(2) can only be read by
// setting it, which would leave a window in which another thread creates files unmasked.
mode_t creationMask() {
    // Reads line by line until one matches; the value is octal, so "0022" is read as 022. The "e"
    // in the mode keeps the descriptor from leaking into a program started meanwhile.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    // Fallback when /proc gives no answer: the mask is set only to learn the old one, and put back
    // at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The permissions asked for, less the creation mask, as mkdir(2) and open(2) apply them: 0777
// under mask 022 gives 0755.
std::optional<mode_t> permissionsOf(const NSDictionary* attributes) {
    // No value means the caller leaves the permissions as the creation gave them.
    if (!attributes) return std::nullopt;
    auto* n = cast<NSNumber>(attributes->objectForKey(NSFilePosixPermissions));
    if (!n) return std::nullopt;
    // chmod ignores the creation mask, so it is taken off here. 07777 also lets the set-id and
    // sticky bits through: 01777 under mask 022 gives 01755.
    return static_cast<mode_t>(n->integerValue() & 07777 & ~creationMask());
}

// Uses lstat, so a symbolic link counts as an entry even when its target is missing. A name is
// taken in either case.
bool entryExists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// Lists a folder: name and whether the entry is a folder, in the order readdir gives them (kept
// while the kernel reports no change, FolderListingCache.h).
template <class Visit> int listFolder(const std::string& folder, Visit visit) {
    // Returns 0 or an errno. The visitor runs only once a listing has been obtained, so a failure
    // never leaves a caller with part of one.
    int err = 0;
    const auto* listing = foundation::FolderListingCache::forThisThread().list(folder, err);
    if (!listing) return err;
    for (const auto& item : *listing)
        visit(std::string_view(item.name), item.isDirectory);
    return 0;
}

// Moves without replacing, for file systems without RENAME_NOREPLACE: a hard link fails on an
// existing target by itself; a folder can only be checked first.
int moveWithoutRenameFlag(const fs::path& from, const fs::path& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        // The link gives the file its new name and the unlink takes the old one away. If the
        // unlink fails, both names remain and its errno is returned.
        if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
        // Any other link error, such as a file system without hard links, falls through to the
        // check and rename used for folders.
        if (errno == EEXIST) return EEXIST;
    }
    if (entryExists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

// Made once on first use and never released: leak gives up the Ref's hold, and callers share the
// plain pointer without owning it.
NSFileManager* NSFileManager::defaultManager() {
    static NSFileManager* manager = [] {
        Ref<NSFileManager> m = make<NSFileManager>();
        rt::ObjectAccess::makeImmortal(m.get());
        return m.leak();
    }();
    return manager;
}

bool NSFileManager::fileExistsAtPath(StringArg path) const {
    return fileExistsAtPath(path, nullptr);
}

// Uses stat, which follows links, so a link whose target is missing does not exist here.
// isDirectory is written only when the answer is true.
bool NSFileManager::fileExistsAtPath(StringArg path, bool* isDirectory) const {
    if (path.view.empty()) return false;
    struct stat st {};
    if (::stat(DeviceRoot::resolve(path.view).c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

// With intermediates, folders already there are accepted, so repeating the call succeeds. Without
// them, an existing target is an error, as is a missing parent. The requested permissions go to
// the folders this call made, including intermediate ones; existing folders keep theirs.
bool NSFileManager::createDirectoryAtPath(StringArg path, bool withIntermediateDirectories,
                                          const NSDictionary* attributes,
                                          Ref<NSError>* error) const {
    if (path.view.empty()) return fail(error, EINVAL, "cannot create a folder at", "", true);
    const std::optional<mode_t> mode = permissionsOf(attributes);
    const fs::path target = DeviceRoot::resolve(path.view);
    std::vector<fs::path> created;
    if (withIntermediateDirectories) {
        std::error_code ec;
        fs::create_directories(DeviceRoot::get(), ec); // the root itself is the device's
        fs::path at = DeviceRoot::get();
        // Walks down from the root one name at a time: for "/a/b" it makes a, then a/b.
        for (const auto& part : fs::path(DeviceRoot::normalise(path.view)).relative_path()) {
            at /= part;
            // Only a missing folder is a change to the disk, so existing ones on the way are not
            // put up for admission.
            if (!entryExists(at))
                if (const int refusal = disk::admit(at, disk::Change::MakeFolder); refusal != 0)
                    return fail(error, refusal, "cannot create the folder", path.view, true);
            // mkdir is tried even on an existing folder; its own EEXIST decides, which also covers
            // a folder that another process makes after the check above.
            if (::mkdir(at.c_str(), 0777) == 0) {
                created.push_back(at);
                continue;
            }
            int err = errno;
            struct stat st {};
            // stat follows links, so a link to a folder serves as a folder on the way. Anything
            // else under that name is reported as ENOTDIR instead of EEXIST.
            if (err == EEXIST && ::stat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return fail(error, err == EEXIST ? ENOTDIR : err, "cannot create the folder", path.view,
                        true);
        }
    } else {
        if (!entryExists(target))
            if (const int refusal = disk::admit(target, disk::Change::MakeFolder); refusal != 0)
                return fail(error, refusal, "cannot create the folder", path.view, true);
        if (::mkdir(target.c_str(), 0777) != 0)
            return fail(error, errno, "cannot create the folder", path.view, true);
        created.push_back(target);
    }
    // Permissions wait until the whole chain exists. Set earlier, a mode such as 0500 on a parent
    // could stop its child from being created.
    if (mode)
        for (const auto& p : created)
            if (::chmod(p.c_str(), *mode) != 0)
                return fail(error, errno, "cannot set the permissions of", path.view, true);
    for (const auto& p : created)
        (void)durable::syncParent(p); // the new folder's name reaches the disk
    return true;
}

// Null contents make an empty file. The permissions follow the write, because the atomic write
// puts a new file under the name; if only chmod fails, the answer is false although the file is
// there.
bool NSFileManager::createFileAtPath(StringArg path, const NSData* contents,
                                     const NSDictionary* attributes) const {
    if (path.view.empty()) return false;
    const fs::path target = DeviceRoot::resolve(path.view);
    std::span<const std::uint8_t> bytes;
    if (contents) bytes = contents->span();
    if (!foundation::file::write(target, bytes, true)) return false;
    if (auto mode = permissionsOf(attributes)) return ::chmod(target.c_str(), *mode) == 0;
    return true;
}

// An empty folder gives an empty array; null means failure.
Ref<NSArray> NSFileManager::contentsOfDirectoryAtPath(StringArg path, Ref<NSError>* error) const {
    NSArray::Storage names;
    int err = listFolder(DeviceRoot::resolveText(path.view), [&](std::string_view name, bool) {
        names.emplace_back(make<NSString>(name));
    });
    if (err != 0) {
        fail(error, err, "cannot list the folder", path.view, false);
        return nullptr;
    }
    return make<NSArray>(std::move(names));
}

Ref<NSArray> NSFileManager::contentsOfDirectoryAtURL(const NSURL* url, const NSArray* keys,
                                                     NSUInteger options,
                                                     Ref<NSError>* error) const {
    if (!url) {
        fail(error, EINVAL, "cannot list the folder", "(null)", false);
        return nullptr;
    }
    const std::string& folder = url->pathText();
    // Avoids a double slash for the root: "/" and "Library" give "/Library", not "//Library".
    const std::string prefix = folder == "/" ? "" : folder;
    NSArray::Storage urls;
    int err = listFolder(DeviceRoot::resolveText(folder), [&](std::string_view name, bool isDir) {
        // Hidden means a name starting with a dot, and such names are dropped only when the option
        // is set.
        if ((options & NSDirectoryEnumerationSkipsHiddenFiles) && name.starts_with('.')) return;
        urls.emplace_back(make<NSURL>(prefix + "/" + std::string(name), isDir));
    });
    if (err != 0) {
        fail(error, err, "cannot list the folder", folder, false);
        return nullptr;
    }
    return make<NSArray>(std::move(urls));
}

// Never replaces an existing target. It tries a rename that refuses one, then the fallback for
// file systems without that flag, and lastly copy and remove across file systems.
bool NSFileManager::moveItemAtPath(StringArg from, StringArg to, Ref<NSError>* error) const {
    if (from.view.empty() || to.view.empty())
        return fail(error, EINVAL, "cannot move", from.view, true);
    const fs::path source = DeviceRoot::resolve(from.view);
    const fs::path target = DeviceRoot::resolve(to.view);
    if (!entryExists(source)) return fail(error, ENOENT, "cannot move", from.view, true);
    if (const int refusal = disk::admit(target, disk::Change::Rename); refusal != 0)
        return fail(error, refusal, "cannot move", from.view, true);
    // Durable in this order: the file's bytes, the rename, then the folders that lost and gained
    // the name (Durable.h). A file whose bytes are already on the disk costs little to sync.
    (void)durable::syncFile(source);
    int err = 0;
    // The kernel checks for the target and renames in one step, so nothing can appear under the
    // name in between.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // EINVAL can mean that the file system lacks the flag, and ENOSYS that the kernel lacks
        // the call. EINVAL also comes from moving a folder into itself; the plain rename in the
        // fallback then reports it again.
        if (err == EINVAL || err == ENOSYS) err = moveWithoutRenameFlag(source, target);
    }
    // Either route can end here, since the fallback's rename also gives EXDEV between file
    // systems.
    if (err == EXDEV) {
        // Another file system: copy, then remove the original.
        std::error_code ec;
        if (entryExists(target)) return fail(error, EEXIST, "cannot move", from.view, true);
        // Links are copied as links; followed, they would turn into copies of what they point to.
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        // The original goes only after a complete copy. An error from either step lands in ec and
        // is reported below.
        if (!ec) fs::remove_all(source, ec);
        err = ec.value();
    }
    if (err != 0) return fail(error, err, "cannot move", from.view, true);
    (void)durable::syncParent(target);
    // Within one folder, the sync of the target's parent already covers both names.
    if (source.parent_path() != target.parent_path()) (void)durable::syncParent(source);
    return true;
}

// The target must not exist, which is also what allows the cleanup after a failed copy to remove
// everything under that name. A missing source counts as a read failure (code 260), an existing
// target as a write failure that names the target.
bool NSFileManager::copyItemAtPath(StringArg from, StringArg to, Ref<NSError>* error) const {
    if (from.view.empty() || to.view.empty())
        return fail(error, EINVAL, "cannot copy", from.view, true);
    const fs::path source = DeviceRoot::resolve(from.view);
    const fs::path target = DeviceRoot::resolve(to.view);
    if (!entryExists(source)) return fail(error, ENOENT, "cannot copy", from.view, false);
    if (entryExists(target)) return fail(error, EEXIST, "cannot copy", to.view, true);
    if (const int refusal = disk::admit(target, disk::Change::Create); refusal != 0)
        return fail(error, refusal, "cannot copy", from.view, true);
    std::error_code ec;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored; // best effort: the target did not exist before this call
        fs::remove_all(target, ignored);
        return fail(error, ec.value(), "cannot copy", from.view, true);
    }
    return true;
}

bool NSFileManager::removeItemAtPath(StringArg path, Ref<NSError>* error) const {
    // The comparison uses the normalised path, so any spelling that normalises to "/" is refused
    // along with the plain one.
    if (path.view.empty() || DeviceRoot::normalise(path.view) == "/")
        return fail(error, EPERM, "cannot remove", path.view, true);
    const fs::path target = DeviceRoot::resolve(path.view);
    if (!entryExists(target)) return fail(error, ENOENT, "cannot remove", path.view, true);
    if (const int refusal = disk::admit(target, disk::Change::Remove); refusal != 0)
        return fail(error, refusal, "cannot remove", path.view, true);
    std::error_code ec;
    // Removes a folder with all its content, but a symbolic link only as itself, leaving its
    // target alone.
    fs::remove_all(target, ec);
    if (ec) return fail(error, ec.value(), "cannot remove", path.view, true);
    (void)durable::syncParent(target); // the name is gone from the disk, not only the process
    return true;
}

// Uses lstat, so a symbolic link is described itself, not the item it points to.
Ref<NSDictionary> NSFileManager::attributesOfItemAtPath(StringArg path, Ref<NSError>* error) const {
    struct stat st {};
    if (path.view.empty() || ::lstat(DeviceRoot::resolve(path.view).c_str(), &st) != 0) {
        fail(error, path.view.empty() ? EINVAL : errno, "cannot read the attributes of", path.view,
             false);
        return nullptr;
    }
    // Sockets, pipes and devices all end up as the unknown type.
    const char* type = S_ISREG(st.st_mode)   ? NSFileTypeRegular
                       : S_ISDIR(st.st_mode) ? NSFileTypeDirectory
                       : S_ISLNK(st.st_mode) ? NSFileTypeSymbolicLink
                                             : NSFileTypeUnknown;
    // Keeps the fraction of a second: 5 s and 500000000 ns give 5.5.
    double modified =
        static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    // The mask strips the file type from st_mode, so 0100644 is stored as 0644, which is 420 as a
    // number.
    return make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {NSFileSize, NSNumber::numberWithLongLong(static_cast<long long>(st.st_size))},
        {NSFileType, make<NSString>(type)},
        {NSFilePosixPermissions, NSNumber::numberWithInteger(st.st_mode & 07777)},
        {NSFileModificationDate, NSDate::dateWithTimeIntervalSince1970(modified)},
    });
}
