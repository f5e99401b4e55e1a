/*
 * Turns a Debian archive or a staged folder into one list of items in memory, then writes that
 * list below the device root. The two readers fill the same structure, so the writing step does
 * not care where the items came from. Reading finishes before writing starts, which is what lets a
 * refused package leave the root untouched. The control text is used only for the name and version
 * that are reported back.
 */
#include "device/springboard/PackageInstall.h"

#include "platform/foundation/FileIO.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

namespace springboard {

namespace {

namespace fs = std::filesystem;

// Members larger than this are not read: an add-on package is a few megabytes.
constexpr la_int64_t kMaxMemberSize = la_int64_t{512} << 20;

// Frees the libarchive handle on every way out, early error returns included.
struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// One thing the package holds: a folder, or a regular file with its bytes.
struct Item {
    // Relative and without a leading slash, because appending an absolute path to the root would
    // replace the root instead of extending it.
    std::string relative; // "Library/MobileSubstrate/DynamicLibraries/Ondaline.so"
    bool folder = false;
    std::vector<std::uint8_t> bytes;
    // Applied to regular files only; folders are created with the default permissions.
    unsigned mode = 0644;
};

// The whole package, file bytes included, stays in memory until it is written.
struct Contents {
    std::vector<Item> items;
    std::string control; // the text of DEBIAN/control (the control member for a .deb)
};

// The name inside the package as a plain relative path ("./a/b" → "a/b"); nothing when it is
// absolute or climbs out with "..". "" stands for the root itself.
std::optional<std::string> plainRelative(std::string name) {
    if (name.starts_with("/")) return std::nullopt;
    // Normalising first lets harmless detours through: "a/../b" becomes "b", while "a/../../b"
    // becomes "../b" and is refused below.
    fs::path normal = fs::path(name).lexically_normal();
    std::string text = normal.generic_string();
    if (text == "." || text == "./" || text.empty()) return std::string();
    // A folder entry such as "Library/" keeps its slash through normalising; dropping it gives
    // folders and files the same form of name.
    if (text.ends_with("/")) text.pop_back();
    for (const auto& part : fs::path(text))
        if (part == "..") return std::nullopt;
    return text;
}

// Returns a copy, since libarchive's text belongs to the handle, which is freed when the caller
// returns. libarchive may have no text to give, hence the fallback.
std::string archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

// Replaces `out` with the bytes of the current entry, read in pieces of 64 KiB. The size in the
// header is checked before anything is read, and the running total is checked as well, so the
// limit does not depend on the header being right. A member of exactly 512 MiB still passes.
Status readMember(archive* a, archive_entry* entry, std::vector<std::uint8_t>& out) {
    const la_int64_t size = archive_entry_size(entry);
    if (size > kMaxMemberSize) return Error{"a member is larger than 512 MiB"};
    out.clear();
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0) return Error{archiveError(a)};
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
        if (static_cast<la_int64_t>(out.size()) > kMaxMemberSize)
            return Error{"a member is larger than 512 MiB"};
    }
    return {};
}

// Reads a tar (any compression libarchive knows) held in memory: the data of a .deb, or its
// control archive when `controlOnly`.
Status readTar(const std::vector<std::uint8_t>& tar, bool controlOnly, Contents& contents) {
    ArchivePtr a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), tar.data(), tar.size()) != ARCHIVE_OK)
        return Error{archiveError(a.get())};
    archive_entry* entry = nullptr;
    for (;;) {
        int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // A warning still leaves a usable entry, so only worse results stop the reading.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Error{archiveError(a.get())};
        const char* rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        std::optional<std::string> relative = plainRelative(name);
        if (controlOnly) {
            // The control archive may hold other members, such as scripts; they are passed over,
            // and so are names that would be refused in the data.
            if (relative && *relative == "control" && archive_entry_filetype(entry) == AE_IFREG) {
                std::vector<std::uint8_t> bytes;
                if (Status s = readMember(a.get(), entry, bytes); !s) return s;
                contents.control.assign(bytes.begin(), bytes.end());
            }
            continue;
        }
        if (!relative) return Error{"the file name '" + name + "' leads out of the device root"};
        // The entry for the root itself ("./") has nothing to install.
        if (relative->empty()) continue;
        Item item;
        item.relative = *relative;
        // Keeps at most rwxr-xr-x: 0666 becomes 0644, and 04755 loses its set-user-ID bit and
        // becomes 0755.
        item.mode = archive_entry_perm(entry) & 0755;
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            item.folder = true;
            break;
        case AE_IFREG:
            if (Status s = readMember(a.get(), entry, item.bytes); !s) return s;
            break;
        default:
            return Error{"'" + name + "' is a link, a FIFO or a device file, which are not installed"};
        }
        contents.items.push_back(std::move(item));
    }
    return {};
}

// Walks the outer `ar` archive and hands each inner tar to `readTar` from memory. The size limit
// therefore counts twice: once for the compressed tar as a member here, and again for each file
// inside it. The data and control members may come in either order.
Status readDeb(const fs::path& deb, Contents& contents) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_ar(a.get());
    if (archive_read_open_filename(a.get(), deb.c_str(), 64 * 1024) != ARCHIVE_OK)
        return Error{archiveError(a.get())};
    bool sawData = false;
    archive_entry* entry = nullptr;
    for (;;) {
        int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Error{archiveError(a.get())};
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        const bool data = name.starts_with("data.tar");
        const bool control = name.starts_with("control.tar");
        // Other members, such as "debian-binary", are skipped unread.
        if (!data && !control) continue;
        std::vector<std::uint8_t> member;
        if (Status s = readMember(a.get(), entry, member); !s) return s;
        if (Status s = readTar(member, control, contents); !s) return s;
        // Only the data member is required; without a control member the package is still
        // installed, under a name taken from its file.
        sawData = sawData || data;
    }
    if (!sawData) return Error{"it is not a Debian package (no data.tar member)"};
    return {};
}

// Collects the same items from a staged tree. An error from opening or advancing the iterator ends
// the loop and is returned after it, so a partly read tree does not count as success.
Status readFolder(const fs::path& folder, Contents& contents) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(folder);
        // Tests the first path component, so everything below the top-level DEBIAN folder is left
        // out, while a folder of that name deeper down is installed like any other.
        if (*relative.begin() == "DEBIAN") {
            if (relative == "DEBIAN/control") {
                std::vector<std::uint8_t> bytes;
                if (foundation::file::readAll(it->path(), bytes, kMaxMemberSize) ==
                    foundation::file::ReadStatus::Ok)
                    contents.control.assign(bytes.begin(), bytes.end());
            }
            continue;
        }
        // Looks at the entry itself rather than at what a link points to; otherwise a link to a
        // file would pass as a regular file.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        Item item;
        item.relative = relative.generic_string();
        item.mode = static_cast<unsigned>(status.permissions()) & 0755;
        if (fs::is_directory(status)) {
            item.folder = true;
        } else if (fs::is_regular_file(status)) {
            // Still zero after a failed read means no system error was reported, and the message
            // then gives the size limit as the reason.
            int error = 0;
            if (foundation::file::readAll(it->path(), item.bytes, kMaxMemberSize, &error) !=
                foundation::file::ReadStatus::Ok)
                return Error{"cannot read '" + it->path().string() +
                        "': " + (error ? std::strerror(error) : "larger than 512 MiB")};
        } else {
            return Error{"'" + relative.string() +
                    "' is a link, a FIFO or a device file, which are not installed"};
        }
        contents.items.push_back(std::move(item));
    }
    if (ec) return Error{ec.message()};
    return {};
}

// A field of the control file ("Package", "Version"); empty when absent.
std::string controlField(const std::string& control, const std::string& field) {
    std::istringstream lines(control);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(field + ":")) {
            // The colon is part of the match, so "Version" does not pick up a longer field name.
            // For "Version: 1.2 \r" the value is " 1.2 \r", trimmed to "1.2"; the carriage return
            // comes from files with Windows line ends. The first matching line wins.
            std::string value = line.substr(field.size() + 1);
            const auto first = value.find_first_not_of(" \t");
            const auto last = value.find_last_not_of(" \t\r");
            return first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    return {};
}

} // namespace

// Follows a link given as the package path itself. `installed` may be null and is filled only on
// success, so after an error the caller's record is unchanged.
Status installPackage(const fs::path& package, const fs::path& root, InstalledPackage* installed) {
    const std::string what = "the package '" + package.string() + "'";
    std::error_code ec;
    const fs::file_status status = fs::status(package, ec);
    Contents contents;
    Status read;
    if (ec || !fs::exists(status)) return Error{"cannot install " + what + ": no such file or folder"};
    if (fs::is_directory(status))
        read = readFolder(package, contents);
    else if (fs::is_regular_file(status))
        read = readDeb(package, contents);
    else
        return Error{"cannot install " + what + ": it is neither a .deb file nor a staged folder"};
    if (!read) return Error{"cannot install " + what + ": " + read.error() + "; nothing was installed"};

    InstalledPackage result;
    result.name = controlField(contents.control, "Package");
    // "Foo.deb" without a Package field is reported as "Foo".
    if (result.name.empty()) result.name = package.stem().string();
    result.version = controlField(contents.control, "Version");
    for (const Item& item : contents.items) {
        const fs::path target = root / item.relative;
        if (item.folder) {
            fs::create_directories(target, ec);
        } else {
            // A package need not list its folders: missing parents are made here, and existing
            // ones are no error.
            fs::create_directories(target.parent_path(), ec);
            int error = 0;
            // Carries the write's error number into `ec`, so that one check below covers folders,
            // writing and permissions.
            if (!ec && !foundation::file::write(target, item.bytes, true, &error))
                ec = std::error_code(error, std::generic_category());
            // Set only after the write succeeded, since the mode belongs to the file now at the
            // target.
            if (!ec) fs::permissions(target, static_cast<fs::perms>(item.mode), ec);
            result.files.push_back("/" + item.relative);
        }
        if (ec)
            return Error{"cannot install " + what + ": writing '" + target.string() + "' failed (" +
                    ec.message() + "); the installation stopped part-way"};
    }
    if (installed) *installed = std::move(result);
    return {};
}

} // namespace springboard
