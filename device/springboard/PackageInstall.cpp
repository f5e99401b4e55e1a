/*
 * Installs a package from a .deb or a staged folder into a device root, and removes an installed
 * one by its recorded list. Installation walks the package twice: the first walk gathers names,
 * sizes and the control file for the checks, the second writes the files beside their targets
 * under a staging name. Then the package is recorded as half-installed, the staged files are
 * renamed into place, the old version's surplus files go, and the record becomes installed. The
 * two walks must give the same members in the same order, since decisions from the first are
 * looked up by index in the second. Removal and the clean-up after an upgrade share one routine,
 * which passes over user data, the database folder and paths that other packages list.
 */
#include "device/springboard/PackageInstall.h"

#include "platform/foundation/FileIO.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace springboard {

namespace {

namespace fs = std::filesystem;
using foundation::Layout;

constexpr std::size_t kBufferSize = 64 * 1024;
// The control file is a few lines; the control archive's other members are not read.
constexpr std::size_t kLargestControlFile = std::size_t{1} << 20;
// Room left beside the files for the database's writes.
constexpr std::uint64_t kDatabaseRoom = std::uint64_t{1} << 20;
// Added to the target's own name, so the staged file lies in the same folder and therefore on the
// same file system, where rename replaces the target in one step.
constexpr const char* kStagedSuffix = ".dpkg-new";
// The longest path a phone's file system takes (PATH_MAX).
constexpr std::size_t kLongestName = 4096;
// All names of a package together (a package of the most members has names of 256 bytes each).
constexpr std::size_t kMostNameBytes = std::size_t{16} << 20;

// Runs when the ArchivePtr goes out of scope, so the many early error returns need no clean-up of
// their own. archive_read_free also closes an archive that is still open.
struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// libarchive returns a null text when no message was set, and a std::string must not be built from
// null.
std::string archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

// One decimal, in units of 2^20 bytes: 1572864 gives "1.5 MiB". Even the largest 64-bit count
// takes 20 characters, so the 32 bytes suffice.
std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

// One member of the package's data: a folder, or a regular file of `size` bytes.
struct Entry {
    std::string relative; // "Library/MobileSubstrate/DynamicLibraries/Ondaline.so"
    bool folder = false;
    // As the tar header or the file system states it; writeStaged holds the bytes actually read
    // against it. It stays 0 for a folder.
    std::uint64_t size = 0;
    // Both walkers mask this with 0755, so a file is never installed with a set-user-ID bit or
    // with write permission for group or others.
    unsigned mode = 0644;
};

// Reads the bytes of the member being visited: how many it gave (0 at the end), or an error.
using DataReader = std::function<foundation::Expected<std::size_t>(std::uint8_t*, std::size_t)>;
using Visitor = std::function<foundation::Status(const Entry&, const DataReader&)>;

// The name inside the package as a plain relative path ("./a/b" → "a/b"); nothing when it is
// absolute or climbs out with "..". "" stands for the root itself.
std::optional<std::string> plainRelative(const std::string& name) {
    // Tested on the raw name, because joining an absolute path to the root with the `/` operator
    // would drop the root altogether.
    if (name.starts_with("/")) return std::nullopt;
    // Normalising cancels each ".." against the folder before it, so only a real climb keeps one:
    // "a/../b" becomes "b" and is accepted, while "a/../../b" becomes "../b" and is refused by the
    // loop below.
    std::string text = fs::path(name).lexically_normal().generic_string();
    if (text == "." || text == "./" || text.empty()) return std::string();
    // A folder's name in a tar ends with a slash, which normalising keeps. Without it "a/b/" and
    // "a/b" count as one name in the duplicate check and in the package lists.
    if (text.ends_with("/")) text.pop_back();
    for (const auto& part : fs::path(text))
        if (part == "..") return std::nullopt;
    return text;
}

// The character after the prefix must be a slash: "var/mobile/x" is under "var/mobile",
// "var/mobilex" is not. The size is compared first, so the index is within the text. Both
// arguments are relative paths without a trailing slash.
bool isUnder(std::string_view relative, std::string_view folder) {
    return relative == folder || (relative.size() > folder.size() && relative.starts_with(folder) &&
                                  relative[folder.size()] == '/');
}

// The phone path's form inside a package ("/var/lib/dpkg" → "var/lib/dpkg").
std::string_view relativeOf(std::string_view phonePath) {
    // The result is a view into the argument's characters, so the text passed in must outlive it.
    return phonePath.starts_with('/') ? phonePath.substr(1) : phonePath;
}

// The user's data: never a package's, in either layout.
bool isUserData(std::string_view relative) {
    return isUnder(relative, "var/mobile");
}

// ---- Reading a package: the members of a .deb or a staged folder, streamed ----

// A tar read from another archive's member as it streams (the data.tar inside the .deb).
struct NestedStream {
    // The inner tar keeps a pointer to this struct and reads out of its buffer, so the struct must
    // stay at one address and outlive that tar.
    archive* outer;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kBufferSize);
};

// The read callback libarchive calls whenever the inner tar wants more input. It lends out the
// stream's buffer, which stays valid until the next call; 0 means the outer member has ended and a
// negative count means failure.
la_ssize_t readNested(archive* inner, void* data, const void** block) {
    auto* stream = static_cast<NestedStream*>(data);
    const la_ssize_t n =
        archive_read_data(stream->outer, stream->buffer.data(), stream->buffer.size());
    // The failure happened in the outer archive, but callers ask the inner one for its message, so
    // the text is copied across.
    if (n < 0) archive_set_error(inner, EIO, "%s", archiveError(stream->outer).c_str());
    *block = stream->buffer.data();
    return n;
}

// The compression is recognised from the bytes, not from the member's name. On failure the inner
// archive is freed together with its message, and the null result lets the caller word the error.
ArchivePtr openNestedTar(archive* outer, NestedStream& stream) {
    ArchivePtr inner(archive_read_new());
    archive_read_support_filter_all(inner.get());
    archive_read_support_format_tar(inner.get());
    // Set before the open, because opening already pulls bytes through readNested to recognise the
    // compression.
    stream.outer = outer;
    if (archive_read_open(inner.get(), &stream, nullptr, readNested, nullptr) != ARCHIVE_OK)
        return nullptr;
    return inner;
}

// Reads from whichever member the archive stands on, so the reader is good only during the visit
// it is passed to: the next header moves the archive on. It holds a plain pointer and does not own
// the archive.
DataReader archiveReader(archive* a) {
    return [a](std::uint8_t* buffer, std::size_t size) -> foundation::Expected<std::size_t> {
        const la_ssize_t n = archive_read_data(a, buffer, size);
        if (n < 0) return foundation::Error{archiveError(a)};
        return static_cast<std::size_t>(n);
    };
}

// Reads the whole member into `out`, refusing one above `limit` bytes.
foundation::Status readSmall(const DataReader& read, std::uint64_t size, std::size_t limit,
                             std::string& out) {
    // The stated size refuses a large file before any of it is read. The count in the loop below
    // repeats the limit on the bytes that really arrive, which may differ from the stated size.
    if (size > limit) return foundation::Error{"its control file is larger than 1 MiB"};
    out.clear();
    std::uint8_t buffer[4096];
    for (;;) {
        auto n = read(buffer, sizeof buffer);
        if (!n) return foundation::Error{n.error()};
        if (*n == 0) return {};
        out.append(reinterpret_cast<const char*>(buffer), *n);
        if (out.size() > limit) return foundation::Error{"its control file is larger than 1 MiB"};
    }
}

// Reads the tar that the outer archive's current member streams and calls `each` for every
// header, with the tar to read the member's data from; `what` names the tar in messages.
foundation::Status
forEachTarHeader(archive* outer, const char* what,
                 const std::function<foundation::Status(archive*, archive_entry*)>& each) {
    // Declared before the tar so that it is destroyed after it: freeing the tar must not leave it
    // with a dangling stream.
    NestedStream stream;
    ArchivePtr tar = openNestedTar(outer, stream);
    if (!tar) return foundation::Error{std::string("its ") + what + " does not open"};
    archive_entry* header = nullptr;
    for (;;) {
        const int r = archive_read_next_header(tar.get(), &header);
        if (r == ARCHIVE_EOF) return {};
        // ARCHIVE_WARN still delivers a usable header, so the walk goes on. Anything else besides
        // success and the end stops it with the tar's message.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return foundation::Error{archiveError(tar.get())};
        if (foundation::Status s = each(tar.get(), header); !s) return s;
    }
}

// The library's size is signed; zero and negative values both become 0, so the conversion cannot
// turn a negative size into a huge one.
std::uint64_t memberSize(archive_entry* header) {
    const la_int64_t size = archive_entry_size(header);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// Turns each tar header into an Entry and passes it on. A refused name or member type ends the
// whole walk, so nothing is skipped silently except the entry for the root itself.
foundation::Status walkTar(archive* outer, const Visitor& visit) {
    return forEachTarHeader(
        outer, "data archive", [&](archive* tar, archive_entry* header) -> foundation::Status {
            const char* rawName = archive_entry_pathname(header);
            const std::string name = rawName ? rawName : "";
            const std::optional<std::string> relative = plainRelative(name);
            if (!relative)
                return foundation::Error{"the file name '" + name +
                                         "' leads out of the device root"};
            if (relative->empty()) return {};
            Entry entry;
            entry.relative = *relative;
            // Keeps the owner's bits and read and execute for the others: 0777 and 04755 both
            // become 0755, 0664 becomes 0644.
            entry.mode = archive_entry_perm(header) & 0755;
            // A hard link in a tar can carry the type of a regular file, so the type alone would
            // let it pass as a file with no data of its own.
            const bool hardLink = archive_entry_hardlink(header) != nullptr;
            if (archive_entry_filetype(header) == AE_IFDIR && !hardLink)
                entry.folder = true;
            else if (archive_entry_filetype(header) == AE_IFREG && !hardLink)
                entry.size = memberSize(header);
            else
                return foundation::Error{
                    "'" + name + "' is a link, a FIFO or a device file, which are not installed"};
            return visit(entry, archiveReader(tar));
        });
}

// Reads the regular file named "control" at the top of the archive and passes over the rest. When
// there is none the walk still succeeds and the text stays empty, which `plan` then reports.
foundation::Status readControlTar(archive* outer, std::string& control) {
    return forEachTarHeader(
        outer, "control archive", [&](archive* tar, archive_entry* header) -> foundation::Status {
            const char* rawName = archive_entry_pathname(header);
            const auto relative = plainRelative(rawName ? rawName : "");
            if (relative && *relative == "control" && archive_entry_filetype(header) == AE_IFREG)
                return readSmall(archiveReader(tar), memberSize(header), kLargestControlFile,
                                 control);
            return {};
        });
}

// Visits the data members of a .deb in order; reads the control file into `control` when given.
foundation::Status walkDeb(const fs::path& deb, std::string* control, const Visitor& visit) {
    // Only the outer ar container is opened here; the members inside are tars that are read as
    // they stream, so nothing is unpacked to a temporary place.
    ArchivePtr a(archive_read_new());
    archive_read_support_format_ar(a.get());
    if (archive_read_open_filename(a.get(), deb.c_str(), kBufferSize) != ARCHIVE_OK)
        return foundation::Error{archiveError(a.get())};
    bool sawData = false, sawControl = false;
    archive_entry* header = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &header);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return foundation::Error{archiveError(a.get())};
        const std::string name =
            archive_entry_pathname(header) ? archive_entry_pathname(header) : "";
        // Matched by prefix, since the rest of the member's name tells the compression, as in
        // "control.tar.gz" or "data.tar.xz".
        if (name.starts_with("control.tar")) {
            sawControl = true;
            // The second walk passes null, and the control archive is then skipped without being
            // read.
            if (control)
                if (foundation::Status s = readControlTar(a.get(), *control); !s) return s;
        } else if (name.starts_with("data.tar")) {
            // Refused before a second data archive is visited, so the entries always come from a
            // single tar.
            if (sawData) return foundation::Error{"it has two data archives"};
            sawData = true;
            if (foundation::Status s = walkTar(a.get(), visit); !s) return s;
        }
    }
    if (!sawData) return foundation::Error{"it is not a Debian package (no data.tar member)"};
    if (!sawControl && control) return foundation::Error{"it has no control archive (control.tar)"};
    return {};
}

// Retries a read that a signal interrupted, so a 0 from it means the end of the file and nothing
// else. The descriptor stays the caller's to close.
DataReader fileReader(int fd) {
    return [fd](std::uint8_t* buffer, std::size_t size) -> foundation::Expected<std::size_t> {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return foundation::Error{std::strerror(errno)};
        }
    };
}

// Visits a regular file of the staged folder (opened without following a link).
foundation::Status visitFile(const fs::path& path, const Entry& entry, const Visitor& visit) {
    // The entry may have been replaced since the folder was listed. O_NOFOLLOW fails on a link,
    // O_NONBLOCK keeps the open from waiting on a FIFO, and the fstat below checks the type of the
    // very file that was opened rather than looking the name up again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return foundation::Error{"cannot read '" + path.string() + "': " + std::strerror(errno)};
    struct stat st {};
    foundation::Status result;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = foundation::Error{"'" + entry.relative + "' is not a regular file"};
    else
        result = visit(entry, fileReader(fd));
    ::close(fd);
    return result;
}

// Visits the members of a staged folder in name order (a folder before what it holds).
foundation::Status walkFolder(const fs::path& folder, std::string* control,
                              std::uint64_t maxMembers, const Visitor& visit) {
    // Gathered in full before the first visit, because directory iteration has no fixed order and
    // both walks must see the same one.
    std::vector<Entry> entries;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(folder);
        // Compares the first component only: the package's own "DEBIAN" folder and all in it are
        // left out, while "Library/DEBIAN" would be installed like any other folder.
        if (*relative.begin() == "DEBIAN") continue;
        // The limit is needed here as well as in `scan`, since the whole listing is built before
        // the visitor sees its first entry.
        if (entries.size() >= maxMembers)
            return foundation::Error{"it holds more than " + std::to_string(maxMembers) +
                                     " members"};
        // Does not follow links, so a link is judged as a link and refused below instead of being
        // taken for what it points at.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        Entry entry;
        entry.relative = relative.generic_string();
        entry.mode = static_cast<unsigned>(status.permissions()) & 0755;
        if (fs::is_directory(status)) {
            entry.folder = true;
        } else if (fs::is_regular_file(status)) {
            entry.size = it->file_size(ec);
            if (ec) break;
        } else {
            return foundation::Error{
                "'" + entry.relative +
                "' is a link, a FIFO or a device file, which are not installed"};
        }
        entries.push_back(std::move(entry));
    }
    // Failures to open the folder, to step on, or to read an entry's type or size all end the loop
    // and are reported here.
    if (ec) return foundation::Error{ec.message()};
    if (control) {
        // A missing or unsuitable control file is not an error at this point: the text stays empty
        // and `plan` gives the message. The open flags serve the same purpose as in visitFile.
        const int fd = ::open((folder / "DEBIAN/control").c_str(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            foundation::Status s = readSmall(fileReader(fd), static_cast<std::uint64_t>(st.st_size),
                                             kLargestControlFile, *control);
            ::close(fd);
            if (!s) return s;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    // A folder's path is a prefix of the paths in it, and a prefix sorts first, so "a" comes
    // before "a/b".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.relative < b.relative; });
    for (const Entry& entry : entries) {
        // A folder is visited with an empty DataReader, and calling that would throw; a visitor
        // must look at `folder` before it reads.
        foundation::Status s = entry.folder ? visit(entry, DataReader())
                                            : visitFile(folder / entry.relative, entry, visit);
        if (!s) return s;
    }
    return {};
}

// The one entry to both kinds of package, used by `scan` and `unpack` alike so that their orders
// agree. The member limit goes only to the folder walk; for a .deb the visitors do the counting.
foundation::Status walkPackage(const fs::path& package, bool isFolder, std::string* control,
                               std::uint64_t maxMembers, const Visitor& visit) {
    return isFolder ? walkFolder(package, control, maxMembers, visit)
                    : walkDeb(package, control, visit);
}

// ---- Paths in the root ----

// A phone path from a list, as a relative path that stays in the root; nothing otherwise.
std::optional<std::string> listedRelative(const std::string& phonePath) {
    // "/Library/a" becomes "Library/a". The root's own line "/.", a line without a leading slash
    // and one that climbs out, such as "/../a", all give nothing, so removal passes over them.
    if (!phonePath.starts_with('/') || phonePath == "/.") return std::nullopt;
    auto relative = plainRelative(phonePath.substr(1));
    if (!relative || relative->empty()) return std::nullopt;
    return relative;
}

// Renames and deletions are entries of the folder, and only flushing the folder makes them last
// through a power cut. It is a best effort: a folder that is gone or cannot be opened is passed
// over.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// ---- The package's parts ----

struct Scanned {
    // In the order of the walk, which the second walk must repeat.
    std::vector<Entry> entries;
    std::uint64_t bytes = 0;
    std::string control;
};

struct Plan {
    ControlParagraph control;
    std::string name, version;
    // Same length and order as Scanned::entries; `unpack` and the result's file list look it up by
    // index.
    std::vector<bool> keep;        // per entry: the user's file that is there already
    std::vector<std::string> list; // the new list
    std::vector<std::string> oldList;
    std::map<std::string, std::string> others; // paths other packages list
    std::uint64_t needed = 0;                  // bytes on disk the files take
};

// The layout the Architecture field names: each layout's own; nothing for another (a package
// for the build machine, "all").
std::optional<Layout> declaredLayout(const std::string& architecture) {
    for (Layout layout : {Layout::Rootful, Layout::Rootless})
        if (architecture == foundation::systemFolders(layout).packageArchitecture) return layout;
    return std::nullopt;
}

// The layout the package is built for: its Architecture's, else where its files are.
std::optional<Layout> layoutOfPackage(const ControlParagraph& control, const Scanned& scanned,
                                      std::string_view rootlessPrefix) {
    // A recognised Architecture decides alone. Otherwise a single file under the rootless prefix
    // makes the package rootless, and the check of each file in `plan` then refuses those that lie
    // outside it.
    if (auto declared = declaredLayout(control.get("Architecture"))) return declared;
    bool any = false, underPrefix = false;
    for (const Entry& e : scanned.entries)
        if (!e.folder && !isUserData(e.relative)) {
            any = true;
            underPrefix = underPrefix || isUnder(e.relative, rootlessPrefix);
        }
    // With only folders or user data there is nothing to judge by, and the package is accepted in
    // either layout.
    if (!any) return std::nullopt;
    return underPrefix ? Layout::Rootless : Layout::Rootful;
}

std::string layoutMarks(Layout layout) {
    const std::string rootless(foundation::systemFolders(Layout::Rootless).prefix);
    return "Architecture " + std::string(foundation::systemFolders(layout).packageArchitecture) +
           ", its files " + (layout == Layout::Rootless ? "under " : "outside ") + rootless;
}

// The warnings for the package's relationships that no installed package satisfies.
std::vector<std::string> unmetDependencies(const ControlParagraph& control,
                                           const PackageDatabase& db, const std::string& self) {
    // What each installed package provides, with its version ("" for a bare Provides).
    std::multimap<std::string, std::string> available;
    for (const ControlParagraph* p : db.installedPackages()) {
        // The package cannot satisfy its own dependency through its older version, and a
        // half-installed package does not count as present.
        if (p->get("Package") == self || isHalfInstalled(*p)) continue;
        available.emplace(p->get("Package"), p->get("Version"));
        // A Provides field that does not parse is ignored; the package is still available under
        // its own name. Several packages may provide one name, hence the multimap.
        if (auto provides = parseRelations(p->get("Provides")))
            for (const auto& group : *provides)
                for (const Relation& r : group)
                    available.emplace(r.name, r.op == "=" ? r.version : "");
    }
    std::vector<std::string> warnings;
    for (const char* field : {"Pre-Depends", "Depends"}) {
        const std::string* value = control.find(field);
        if (!value) continue;
        auto groups = parseRelations(*value);
        if (!groups) {
            warnings.push_back("dpkg: warning: " + self + "'s " + field + " does not read (" +
                               groups.error() + ")");
            continue;
        }
        for (const auto& group : *groups) {
            // A group holds alternatives, so one satisfied relation is enough: "a (>= 2) | b" is
            // met by any provider of b alone. An unmet group is written back in that same form for
            // the warning.
            const bool met = std::any_of(group.begin(), group.end(), [&](const Relation& r) {
                auto [from, to] = available.equal_range(r.name);
                return std::any_of(from, to,
                                   [&](const auto& entry) { return satisfies(r, entry.second); });
            });
            if (met) continue;
            std::string wanted;
            for (const Relation& r : group)
                wanted += (wanted.empty() ? "" : " | ") + r.name +
                          (r.op.empty() ? "" : " (" + r.op + " " + r.version + ")");
            warnings.push_back("dpkg: warning: " + self + " " +
                               (std::string(field) == "Depends" ? "depends" : "pre-depends") +
                               " on " + wanted + ", which is not installed");
        }
    }
    // These are only warnings; an unmet dependency does not stop the installation.
    return warnings;
}

// ---- Installing: the checks, the writes, the move into place ----

foundation::Status scan(const fs::path& package, bool isFolder, const InstallLimits& limits,
                        Scanned& out) {
    // Names are compared after plainRelative or the folder walk has put them in plain form, so
    // "./a" and "a" in one tar count as the same member. A duplicate would otherwise be staged
    // twice under one name.
    std::set<std::string> seen;
    std::size_t nameBytes = 0;
    return walkPackage(
        package, isFolder, &out.control, limits.maxMembers,
        [&](const Entry& e, const DataReader&) -> foundation::Status {
            if (out.entries.size() >= limits.maxMembers)
                return foundation::Error{"it holds more than " + std::to_string(limits.maxMembers) +
                                         " members"};
            // Written as a subtraction so that no sum can overflow: the running total never
            // exceeds the limit, hence the difference is never negative. With a limit of 100 and
            // 90 used, a member of 11 is refused and one of 10 passes.
            if (e.size > limits.maxUnpackedBytes - out.bytes)
                return foundation::Error{"it unpacks to more than " +
                                         mebibytes(limits.maxUnpackedBytes)};
            if (e.relative.size() > kLongestName)
                return foundation::Error{"it holds a name longer than " +
                                         std::to_string(kLongestName) + " bytes"};
            // The names are kept while the package is checked: they too are bounded.
            nameBytes += e.relative.size();
            if (nameBytes > kMostNameBytes)
                return foundation::Error{"its names take more than " + mebibytes(kMostNameBytes)};
            if (!seen.insert(e.relative).second)
                return foundation::Error{"it holds '" + e.relative + "' twice"};
            out.bytes += e.size;
            out.entries.push_back(e);
            return {};
        });
}

// A function supplied in the limits takes the place of the system's answer. f_bavail counts the
// blocks open to ordinary processes, in units of f_frsize.
std::uint64_t freeBytes(const fs::path& root, const InstallLimits& limits) {
    if (limits.freeBytes) return limits.freeBytes(root);
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return UINT64_MAX; // the writes will say
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// Makes every decision that needs the control file, the database and the present state of the
// root, and writes nothing to disk, so an error here needs no undoing. Warnings, kept files and
// the previous version go into `result`.
foundation::Status plan(const Scanned& scanned, const DeviceTree& tree,
                        const fs::path& canonicalRoot, const PackageDatabase& db,
                        const InstallLimits& limits, Plan& out, InstalledPackage& result) {
    auto control = parseControlFile(scanned.control);
    // Tested before the parse result, so that a missing control file gets its own message instead
    // of a parser's.
    if (scanned.control.empty())
        return foundation::Error{"it has no control file naming its Package and Version"};
    if (!control)
        return foundation::Error{"its control file does not read (" + control.error() + ")"};
    out.control = std::move(*control);
    out.name = out.control.get("Package");
    out.version = out.control.get("Version");
    // Checked before the name is used any further, since it becomes part of a file name in the
    // database folder.
    if (!isValidPackageName(out.name))
        return foundation::Error{out.name.empty()
                                     ? "its control file has no Package"
                                     : "its Package '" + out.name + "' is not a package name"};
    if (!isValidVersion(out.version))
        return foundation::Error{out.version.empty()
                                     ? "its control file has no Version"
                                     : "its Version '" + out.version + "' is not a version"};
    const foundation::SystemFolders& folders = tree.folders();
    const std::string_view rootlessPrefix =
        relativeOf(foundation::systemFolders(Layout::Rootless).prefix);
    if (auto built = layoutOfPackage(out.control, scanned, rootlessPrefix);
        built && *built != tree.layout)
        return foundation::Error{"it is built for the " +
                                 std::string(foundation::systemFolders(*built).name) + " layout (" +
                                 layoutMarks(*built) + "), and this device's layout is " +
                                 std::string(folders.name)};
    // This also finds a half-installed package. Its list covers both versions of the interrupted
    // attempt, so whatever the new version lacks is cleaned up at the end of this installation.
    if (const ControlParagraph* old = db.installed(out.name)) {
        result.previousVersion = old->get("Version");
        auto list = db.files(out.name);
        if (!list) return foundation::Error{list.error()};
        out.oldList = std::move(*list);
        if (compareVersions(out.version, result.previousVersion) < 0)
            result.warnings.push_back("dpkg: warning: downgrading " + out.name + " from " +
                                      result.previousVersion + " to " + out.version);
    }
    // The package itself is left out; otherwise an upgrade would clash with its own files.
    auto others = db.owners(out.name);
    if (!others) return foundation::Error{others.error()};
    out.others = std::move(*others);

    const std::string_view database = relativeOf(folders.packageDatabase);
    struct statvfs disk {};
    const std::uint64_t block =
        ::statvfs(tree.root.c_str(), &disk) == 0 && disk.f_bsize > 0 ? disk.f_bsize : 4096;
    // `list` keeps the package's order and `listed` only guards against repeats; both start with
    // the root's line and must grow together.
    out.list = {"/."};
    std::set<std::string> listed = {"/."};
    for (const Entry& e : scanned.entries) {
        const fs::path target = tree.root / e.relative;
        std::error_code ec;
        const fs::file_status there =
            fs::status(target, ec); // links followed: a linked folder is one
        bool keep = false;
        if (isUnder(e.relative, database))
            return foundation::Error{"'/" + e.relative + "' lies in the package database"};
        // Folders are exempt because a package also names those above the prefix, and user data
        // has its place outside the prefix in both layouts.
        if (tree.layout == Layout::Rootless && !e.folder && !isUserData(e.relative) &&
            !isUnder(e.relative, rootlessPrefix))
            return foundation::Error{"'/" + e.relative + "' lies outside /" +
                                     std::string(rootlessPrefix) +
                                     ", where a rootless package keeps its files"};
        // A file is checked by its parent, because rename replaces the last name itself even when
        // that is a link. A folder is checked whole, as files will be placed through it.
        if (!pathStaysInside(canonicalRoot, e.folder ? target : target.parent_path()))
            return foundation::Error{"'/" + e.relative +
                                     "' leads through a link out of the device root"};
        // This clash and the one below would make mkdir or rename fail later; found here, they
        // stop the installation while the root is untouched.
        if (e.folder && fs::exists(there) && !fs::is_directory(there))
            return foundation::Error{"'/" + e.relative +
                                     "' is a folder in the package and a file on the phone"};
        if (!e.folder && fs::is_directory(there))
            return foundation::Error{"'/" + e.relative +
                                     "' is a file in the package and a folder on the phone"};
        // User data never goes on the list, so no upgrade or removal deletes it. symlink_status
        // makes even a link that points nowhere count as present and be kept.
        if (isUserData(e.relative)) {
            keep = !e.folder && fs::exists(fs::symlink_status(target, ec));
            if (keep) result.kept.push_back("/" + e.relative);
        } else {
            const std::string phone = "/" + e.relative;
            // Only files can clash. Folders are shared freely, and each package that uses one
            // lists it.
            if (!e.folder)
                if (auto owner = out.others.find(phone); owner != out.others.end())
                    return foundation::Error{"'" + phone + "' belongs to the package " +
                                             owner->second};
            // A folder above it that the package does not name is on its list too.
            for (std::size_t slash = phone.find('/', 1); slash != std::string::npos;
                 slash = phone.find('/', slash + 1))
                if (listed.insert(phone.substr(0, slash)).second)
                    out.list.push_back(phone.substr(0, slash));
            // For "/Library/A/b.so" the loop has found the slashes at 8 and 10 and added
            // "/Library" and "/Library/A"; the path itself follows, so parents stand before what
            // they hold.
            if (listed.insert(phone).second) out.list.push_back(phone);
        }
        // A file's size is rounded up to whole blocks: with blocks of 4096, 5000 bytes give (5000
        // + 4095) / 4096 = 2 blocks, or 8192. A replaced file is counted in full, since the old
        // one stays until the rename. A folder costs one block if it is new.
        if (!keep)
            out.needed +=
                e.folder ? (fs::exists(there) ? 0 : block) : (e.size + block - 1) / block * block;
        out.keep.push_back(keep);
    }
    const std::uint64_t free = freeBytes(tree.root, limits);
    if (out.needed + kDatabaseRoom > free)
        return foundation::Error{"it needs " + mebibytes(out.needed + kDatabaseRoom) +
                                 " on the device's disk, which has " + mebibytes(free) + " free"};
    for (std::string& w : unmetDependencies(out.control, db, out.name))
        result.warnings.push_back(std::move(w));
    return {};
}

// What the second reading wrote, so that a failure can take it back.
struct Staging {
    std::vector<fs::path> folders;                    // made, in order
    std::vector<std::pair<fs::path, fs::path>> files; // (NAME.dpkg-new, NAME)

    // Files go first and folders last made first, so each folder is empty by its turn. fs::remove
    // does not delete a folder that still holds something, so one that others have put files in
    // stays. Errors are ignored, as the caller already has one to report.
    void rollBack() {
        std::error_code ec;
        for (const auto& [staged, target] : files)
            fs::remove(staged, ec);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            fs::remove(*it, ec);
        files.clear();
        folders.clear();
    }
};

// Climbs from the wanted folder to the first that exists, then makes the missing ones from the top
// down and notes each for rollBack. With only "a" present, "a/b/c" collects "a/b/c" and "a/b" and
// makes them in reverse. The folder must be the root or lie below it, or the climb would not stop
// at the root.
foundation::Status makeFolders(const fs::path& root, const fs::path& folder, Staging& staging) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; p != root && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path())
        missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST)
            return foundation::Error{"cannot make the folder '" + it->string() +
                                     "': " + std::strerror(errno)};
        staging.folders.push_back(*it);
    }
    return {};
}

foundation::Status writeStaged(const fs::path& staged, const Entry& e, const DataReader& read,
                               std::uint64_t& total, const InstallLimits& limits) {
    ::unlink(staged.c_str()); // a leftover of an earlier attempt
    // O_EXCL insists on a new file, so the bytes cannot land in one that appeared after the
    // unlink. The mode stays 0600 until the content is complete.
    const int fd =
        ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return foundation::Error{"cannot write '" + staged.string() + "': " + std::strerror(errno)};
    std::vector<std::uint8_t> buffer(kBufferSize);
    std::uint64_t written = 0;
    foundation::Status result;
    for (;;) {
        auto n = read(buffer.data(), buffer.size());
        if (!n) {
            result = foundation::Error{"reading '" + e.relative + "' failed: " + n.error()};
            break;
        }
        if (*n == 0) break;
        written += *n;
        total += *n;
        // Checked before the bytes are written, so the disk never receives more than the header
        // announced, nor more than the limit for the whole package; `total` runs on across its
        // files.
        if (written > e.size || total > limits.maxUnpackedBytes) {
            result =
                foundation::Error{"'" + e.relative + "' holds more bytes than its header says"};
            break;
        }
        // write may take only part of the buffer, so the rest is offered again until all of it is
        // written; an interrupted call is simply repeated.
        for (std::size_t done = 0; done < *n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, *n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                result = foundation::Error{"writing '" + staged.string() +
                                           "' failed: " + std::strerror(errno)};
                break;
            }
            done += static_cast<std::size_t>(w);
        }
        // The break above leaves only the write loop; this one leaves the read loop as well.
        if (!result) break;
    }
    if (result && written != e.size)
        result = foundation::Error{"'" + e.relative + "' is cut short"};
    // fchmod sets the exact mode, unaffected by the umask. The fsync must come before the rename,
    // or a power cut could leave the final name on a file whose bytes never reached the disk.
    if (result && (::fchmod(fd, e.mode) != 0 || ::fsync(fd) != 0))
        result =
            foundation::Error{"writing '" + staged.string() + "' failed: " + std::strerror(errno)};
    // The descriptor is closed on the failure paths too, but an error from closing is reported
    // only if nothing failed earlier, so the first cause is kept.
    if (::close(fd) != 0 && result)
        result =
            foundation::Error{"writing '" + staged.string() + "' failed: " + std::strerror(errno)};
    return result;
}

foundation::Status unpack(const fs::path& package, bool isFolder, const Scanned& scanned,
                          const Plan& plan, const DeviceTree& tree, const InstallLimits& limits,
                          Staging& staging) {
    std::size_t index = 0;
    std::uint64_t total = 0;
    return walkPackage(
        package, isFolder, nullptr, limits.maxMembers,
        [&](const Entry& e, const DataReader& read) -> foundation::Status {
            // The package is read afresh, and each member must match what was checked in name,
            // kind and size. The index test comes first and keeps the lookup in range when members
            // were added.
            if (index >= scanned.entries.size() || scanned.entries[index].relative != e.relative ||
                scanned.entries[index].folder != e.folder || scanned.entries[index].size != e.size)
                return foundation::Error{"it changed while it was being installed"};
            // The index advances for kept files too, before the early return; otherwise each later
            // member would be compared with the wrong entry.
            const bool keep = plan.keep[index++];
            const fs::path target = tree.root / e.relative;
            if (keep) return {};
            if (foundation::Status s =
                    makeFolders(tree.root, e.folder ? target : target.parent_path(), staging);
                !s)
                return s;
            if (e.folder) return {};
            fs::path staged = target;
            staged += kStagedSuffix;
            // Noted before the file is written, so rollBack also removes one that was only partly
            // written.
            staging.files.emplace_back(staged, target);
            return writeStaged(staged, e, read, total, limits);
        });
}

// Removes the files of `paths` that no other package lists, then the folders that are empty.
void removeListed(const std::vector<std::string>& paths, const DeviceTree& tree,
                  const fs::path& canonicalRoot, const std::map<std::string, std::string>& others,
                  std::vector<std::string>& removed) {
    const std::string_view database = relativeOf(tree.folders().packageDatabase);
    std::vector<fs::path> folders;
    std::set<fs::path> touched;
    for (const std::string& phone : paths) {
        // `others` is keyed by the phone path as listed, so a folder that another package lists
        // also stays, even when it is empty.
        const auto relative = listedRelative(phone);
        if (!relative || isUserData(*relative) || isUnder(*relative, database) ||
            others.count(phone))
            continue;
        const fs::path target = tree.root / *relative;
        // A link made in the root after the installation could lead the path elsewhere; such a
        // path is left alone.
        if (!pathStaysInside(canonicalRoot, target.parent_path())) continue;
        std::error_code ec;
        // Does not follow links: a link is itself unlinked and its target left as it is. A path
        // that no longer exists is passed over, so an interrupted removal can be repeated.
        const fs::file_status status = fs::symlink_status(target, ec);
        if (fs::is_directory(status)) {
            folders.push_back(target);
        } else if (fs::exists(status) && ::unlink(target.c_str()) == 0) {
            removed.push_back(phone);
            touched.insert(target.parent_path());
        }
    }
    // The deepest first, so that a folder emptied by its children goes too.
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        // Length is enough for this order, because a folder's path is always longer than that of
        // any folder above it.
        return a.native().size() > b.native().size();
    });
    // rmdir fails on a folder that is not empty, and that failure is what keeps folders still
    // holding something else. Removed folders are not reported in `removed`, which names files
    // only.
    for (const fs::path& folder : folders)
        if (::rmdir(folder.c_str()) == 0) touched.insert(folder.parent_path());
    // A set, so a folder that lost many files is flushed once. Some of these folders may have been
    // removed just above; syncFolder returns quietly for them.
    for (const fs::path& folder : touched)
        syncFolder(folder);
}

} // namespace

foundation::Status installPackage(const fs::path& package, const DeviceTree& tree,
                                  InstalledPackage* installed, const InstallLimits& limits) {
    const std::string what = "cannot install the package '" + package.string() + "': ";
    std::error_code ec;
    const fs::file_status status = fs::status(package, ec);
    if (ec || !fs::exists(status)) return foundation::Error{what + "no such file or folder"};
    const bool isFolder = fs::is_directory(status);
    if (!isFolder && !fs::is_regular_file(status))
        return foundation::Error{what + "it is neither a .deb file nor a staged folder"};
    // pathStaysInside compares resolved paths, so the root must have its own links resolved too.
    // The writes still go through tree.root.
    const fs::path canonicalRoot = fs::canonical(tree.root, ec);
    if (ec)
        return foundation::Error{what + "the device root " + tree.root.string() +
                                 " is not usable (" + ec.message() + ")"};
    const std::string nothing = "; nothing was installed";

    InstalledPackage result;
    Scanned scanned;
    if (foundation::Status s = scan(package, isFolder, limits, scanned); !s)
        return foundation::Error{what + s.error() + nothing};
    auto db = PackageDatabase::open(tree);
    if (!db) return foundation::Error{what + db.error() + nothing};
    Plan planned;
    if (foundation::Status s = plan(scanned, tree, canonicalRoot, *db, limits, planned, result); !s)
        return foundation::Error{what + s.error() + nothing};

    // The first writes to the root. Files get only their staged names here, so those of the
    // installed version stay as they are until the renames.
    Staging staging;
    if (foundation::Status s = unpack(package, isFolder, scanned, planned, tree, limits, staging);
        !s) {
        staging.rollBack();
        return foundation::Error{what + s.error() + nothing};
    }
    // Until the database says the new version is in, the package's list holds the old files and
    // the new ones: a process killed while the files move leaves none that no package owns, and a
    // removal or another installation then cleans up.
    std::vector<std::string> during = planned.oldList;
    {
        // The old paths keep their order and the new ones follow: "/.", "/a" and "/.", "/b" give
        // "/.", "/a", "/b".
        const std::set<std::string> old(during.begin(), during.end());
        for (const std::string& path : planned.list)
            if (!old.count(path)) during.push_back(path);
    }
    ControlParagraph record;
    record.set("Package", planned.name);
    record.set("Status", "install reinstreq half-installed");
    // Package and Status are set first and a name already present is skipped, so a Status field in
    // the package's own control file cannot replace the one set here.
    for (const ControlField& f : planned.control.fields)
        if (!record.find(f.name)) record.fields.push_back(f);
    db->record(record);
    // The list goes to disk before the status that relies on it: once the package reads as
    // half-installed, its list already covers both versions. No file has moved yet, so a failure
    // of either write can still roll the staging back.
    foundation::Status marked = db->writeList(planned.name, during);
    if (marked) marked = db->writeStatus();
    if (!marked) {
        staging.rollBack();
        return foundation::Error{what + marked.error() + nothing};
    }
    std::set<fs::path> touched;
    for (const auto& [staged, target] : staging.files) {
        if (::rename(staged.c_str(), target.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            // Files already renamed have no staged name left, so this clears only the rest. The
            // moved files and new folders stay: the half-installed record lists them, and a later
            // installation or removal deals with them.
            for (const auto& [rest, unused] : staging.files)
                fs::remove(rest, ec);
            return foundation::Error{what + "moving '" + target.string() + "' into place failed (" +
                                     why + "); the installation stopped part-way"};
        }
        touched.insert(target.parent_path());
    }
    // The folders made for the package are entries of their parents too.
    for (const fs::path& folder : staging.folders)
        touched.insert(folder.parent_path());
    // Flushed before the record says "installed", so that the database does not run ahead of the
    // names on disk.
    for (const fs::path& folder : touched)
        syncFolder(folder);
    for (std::size_t i = 0; i < scanned.entries.size(); ++i)
        if (!scanned.entries[i].folder && !planned.keep[i])
            result.files.push_back("/" + scanned.entries[i].relative);

    // The old version's files that the new one lacks.
    const std::set<std::string> kept(planned.list.begin(), planned.list.end());
    // With "/a", "/b" before and "/b", "/c" now, only "/a" goes. This happens while the merged
    // list is still the recorded one, so an interruption here leaves no old file without an owner.
    std::vector<std::string> gone;
    for (const std::string& path : planned.oldList)
        if (!kept.count(path)) gone.push_back(path);
    removeListed(gone, tree, canonicalRoot, planned.others, result.removed);

    record.set("Status", "install ok installed");
    db->record(std::move(record));
    // From here the list names the new version's paths alone. The status is written even if the
    // list failed, and success needs both.
    foundation::Status saved = db->writeList(planned.name, planned.list);
    saved.add(db->writeStatus());
    if (!saved)
        return foundation::Error{what + "the files are in place, but " + saved.error() +
                                 "; the installation stopped part-way"};
    result.name = planned.name;
    result.version = planned.version;
    // The caller may pass null when it does not want the details; on failure its object is left
    // untouched.
    if (installed) *installed = std::move(result);
    return {};
}

foundation::Status removePackage(const std::string& name, const DeviceTree& tree,
                                 RemovedPackage* removed) {
    const std::string what = "cannot remove the package " + name + ": ";
    std::error_code ec;
    const fs::path canonicalRoot = fs::canonical(tree.root, ec);
    if (ec)
        return foundation::Error{what + "the device root " + tree.root.string() +
                                 " is not usable (" + ec.message() + ")"};
    auto db = PackageDatabase::open(tree);
    if (!db) return foundation::Error{what + db.error()};
    // A half-installed package is found too, so removing it is a way to clean up after an
    // interrupted installation.
    const ControlParagraph* paragraph = db->installed(name);
    if (!paragraph) return foundation::Error{what + "it is not installed"};
    if (paragraph->get("Essential") == "yes")
        return foundation::Error{what + "it is essential to the phone (Essential: yes)"};
    // Both lists are read before anything is deleted, so a database that cannot be read stops the
    // removal with all files in place.
    auto list = db->files(name);
    if (!list) return foundation::Error{what + list.error()};
    auto others = db->owners(name);
    if (!others) return foundation::Error{what + others.error()};
    RemovedPackage result;
    result.name = name;
    // Copied now, because `paragraph` points into the database's own storage and must not be used
    // after `forget`.
    result.version = paragraph->get("Version");
    // The files go before the record. If the process stops in between, the package is still listed
    // and the removal can be run again.
    removeListed(*list, tree, canonicalRoot, *others, result.files);
    db->forget(name);
    foundation::Status saved = db->writeStatus();
    // The list is deleted only after the saved status no longer names the package; the other order
    // could leave an installed package without a list of its files.
    if (saved) saved = db->removeList(name);
    if (!saved) return foundation::Error{what + "its files are gone, but " + saved.error()};
    if (removed) *removed = std::move(result);
    return {};
}

} // namespace springboard
