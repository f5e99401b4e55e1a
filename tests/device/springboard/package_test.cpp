// The add-on's package as built (dpkg-deb reads it) and the device's installer: the built package
// puts the add-on, its filter, the pane's bundle and its Settings entry where the phone keeps them;
// a package that would write outside the device root, or holds a link, is refused whole.
#include "DebBuilder.h"

#include "device/springboard/PackageInstall.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPackage = ONDALINE_BINARY_DIR "/lib/ondaline/Ondaline.deb";

// Device paths with a leading slash, as the installer reports them. The first must stay the add-on
// library, because the size check below takes it by index.
const char* const kLocations[] = {
    "/Library/MobileSubstrate/DynamicLibraries/Ondaline.so",
    "/Library/MobileSubstrate/DynamicLibraries/Ondaline.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/OndalinePreferences",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/Info.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/OndalinePreferences.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/help/usage.md",
    "/Library/PreferenceLoader/Preferences/OndalinePreferences.plist",
};

// Returns what the command writes to standard output. A command that cannot be started, or that
// prints nothing there, gives an empty string, and the searches in the test then fail and show it.
std::string output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    // fread may return less than a full buffer, so just the n bytes read are appended; zero ends
    // the loop.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    pclose(p);
    return out;
}

using debtest::TarEntry;

void writeDeb(const fs::path& path, const std::vector<TarEntry>& data) {
    debtest::writeDeb(path, "Package: test\nVersion: 2\n", data);
}

} // namespace

// Both builds of the package: the rootful one with its files where a rootful phone keeps them,
// the rootless one with the same files under /var/jb and the architecture that marks the scheme.
TEST(AddonPackage, DpkgDebListsTheControlFieldsAndThePhoneLocations) {
    const struct {
        std::string deb, prefix;
        bool rootless;
    } builds[] = {{kPackage, "", false},
                  {ONDALINE_BINARY_DIR "/lib/ondaline/Ondaline-rootless.deb", "/var/jb", true}};
    for (const auto& build : builds) {
        SCOPED_TRACE(build.deb);
        const std::string info = output("dpkg-deb --info " + build.deb);
        for (const char* field : {"Package: com.kestrow.ondaline", "Name: Ondaline", "Version: ",
                                  "Architecture: ", "Depends: mobilesubstrate, preferenceloader",
                                  "Description: ", "Maintainer: ", "Section: "})
            EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
        EXPECT_EQ(info.find("Architecture: iphoneos-arm64") != std::string::npos, build.rootless)
            << info;
        const std::string contents = output("dpkg-deb --contents " + build.deb);
        for (const char* location : kLocations)
            EXPECT_NE(contents.find("." + build.prefix + location + "\n"), std::string::npos)
                << location << "\n"
                << contents;
        if (!build.rootless) {
            EXPECT_EQ(contents.find("./var/jb"), std::string::npos) << contents;
        }
    }
}

TEST(AddonPackage, InstallingTheBuiltPackagePutsEachFileWhereThePhoneKeepsIt) {
    testsupport::TempRoot root;
    springboard::InstalledPackage installed;
    const foundation::Status status =
        springboard::installPackage(kPackage, {root.path()}, &installed);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(installed.name, "com.kestrow.ondaline");
    for (const char* location : kLocations) {
        EXPECT_TRUE(fs::is_regular_file(root.host(location))) << location;
        EXPECT_NE(std::find(installed.files.begin(), installed.files.end(), location),
                  installed.files.end())
            << location;
    }
    // The add-on arrives as the package ships it: stripped (a sanitizer build keeps its symbols,
    // so that its reports name the add-on's functions).
    EXPECT_EQ(fs::file_size(root.host(kLocations[0])),
              fs::file_size(std::string(ONDALINE_BINARY_DIR "/package/Ondaline") + kLocations[0]));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ(output("readelf -S " + root.host(kLocations[0]).string()).find(".symtab"),
              std::string::npos)
        << "Ondaline.so is not stripped";
    EXPECT_LT(fs::file_size(root.host(kLocations[0])),
              fs::file_size(ONDALINE_BINARY_DIR "/lib/libOndaline.so"));
#endif
    EXPECT_FALSE(fs::exists(root.host("/DEBIAN")));

    // The staged tree the package was built from installs the same files.
    testsupport::TempRoot fromFolder;
    ASSERT_TRUE(
        springboard::installPackage(ONDALINE_BINARY_DIR "/package/Ondaline", {fromFolder.path()})
            .ok());
    for (const char* location : kLocations)
        EXPECT_TRUE(fs::is_regular_file(fromFolder.host(location))) << location;
    EXPECT_FALSE(fs::exists(fromFolder.host("/DEBIAN")));
}

TEST(AddonPackage, APackageThatWouldLeaveTheRootOrHoldsALinkIsRefusedWhole) {
    struct Case {
        const char* name;
        std::vector<TarEntry> data;
        const char* problem;
    } cases[] = {
        {"climbs out",
         {{"./Library/ok.txt", AE_IFREG, "ok"}, {"./../outside.txt", AE_IFREG, "x"}},
         "leads out of the device root"},
        {"absolute",
         {{"./Library/ok.txt", AE_IFREG, "ok"}, {"/etc/evil", AE_IFREG, "x"}},
         "leads out of the device root"},
        {"link",
         {{"./Library/ok.txt", AE_IFREG, "ok"}, {"./Library/l", AE_IFLNK, "/etc"}},
         "is a link, a FIFO or a device file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempRoot scratch;
        const fs::path deb = scratch.path() / "test.deb";
        writeDeb(deb, c.data);
        const fs::path root = scratch.path() / "root";
        fs::create_directories(root);
        const foundation::Status status = springboard::installPackage(deb, {root});
        EXPECT_NE(status.error().find(c.problem), std::string::npos) << status.error();
        EXPECT_NE(status.error().find("nothing was installed"), std::string::npos)
            << status.error();
        EXPECT_TRUE(fs::is_empty(root));
        EXPECT_FALSE(fs::exists(scratch.path() / "outside.txt"));
    }
    // The same package without the bad entry installs.
    testsupport::TempRoot scratch;
    writeDeb(scratch.path() / "good.deb", {{"./Library/ok.txt", AE_IFREG, "ok"}});
    springboard::InstalledPackage installed;
    ASSERT_TRUE(
        springboard::installPackage(scratch.path() / "good.deb", {scratch.path()}, &installed)
            .ok());
    EXPECT_EQ(installed.name, "test");
    EXPECT_EQ(installed.version, "2");
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "Library/ok.txt"));
}

// What is in the device root already cannot lead a package out of it or into another's files:
// a link in the root that points outside, a file of the package database, a file another package
// owns, a package whose control file names no package — each refused before anything is written.
TEST(AddonPackage, ThePathsAPackageWritesStayInsideTheRootAndItsOwnFiles) {
    testsupport::TempRoot scratch;
    const fs::path root = scratch.path() / "root", outside = scratch.path() / "outside";
    fs::create_directories(root / "Library");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "Library/Escape");
    const springboard::DeviceTree tree{root};
    debtest::writeDeb(scratch.path() / "owner.deb", "Package: owner\nVersion: 1\n",
                      {{"./Library/owned.txt", AE_IFREG, "mine"}});
    ASSERT_TRUE(springboard::installPackage(scratch.path() / "owner.deb", tree).ok());

    const struct {
        const char* name;
        std::string control;
        std::vector<TarEntry> data;
        const char* problem;
    } cases[] = {
        {"through a link",
         "Package: t\nVersion: 1\n",
         {{"./Library/Escape/x.txt", AE_IFREG, "x"}},
         "leads through a link out of the device root"},
        {"into the database",
         "Package: t\nVersion: 1\n",
         {{"./var/lib/dpkg/status", AE_IFREG, "Package: evil\n"}},
         "lies in the package database"},
        {"another's file",
         "Package: t\nVersion: 1\n",
         {{"./Library/owned.txt", AE_IFREG, "theirs"}},
         "belongs to the package owner"},
        {"a link",
         "Package: t\nVersion: 1\n",
         {{"./Library/h", AE_IFLNK, "/etc/passwd"}},
         "is a link"},
        {"no control", "", {{"./Library/a.txt", AE_IFREG, "a"}}, "no control file"},
        {"a name with a slash",
         "Package: ../../x\nVersion: 1\n",
         {{"./Library/a.txt", AE_IFREG, "a"}},
         "is not a package name"},
        {"no version", "Package: t\n", {{"./Library/a.txt", AE_IFREG, "a"}}, "has no Version"},
        {"twice",
         "Package: t\nVersion: 1\n",
         {{"./Library/a.txt", AE_IFREG, "a"}, {"Library/a.txt", AE_IFREG, "b"}},
         "twice"},
        {"a name longer than a path can be",
         "Package: t\nVersion: 1\n",
         {{"./Library/a.txt", AE_IFREG, "a"},
          {"./Library/" + std::string(5000, 'n'), AE_IFREG, "n"}},
         "a name longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path deb = scratch.path() / "t.deb";
        debtest::writeDeb(deb, c.control, c.data);
        const foundation::Status status = springboard::installPackage(deb, tree);
        EXPECT_NE(status.error().find(c.problem), std::string::npos) << status.error();
        EXPECT_NE(status.error().find("nothing was installed"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(root / "Library/a.txt"));
        EXPECT_EQ(scratch.read("/root/Library/owned.txt"), "mine");
    }
    auto db = springboard::PackageDatabase::open(tree);
    ASSERT_TRUE(db.ok()) << db.error();
    ASSERT_EQ(db->installedPackages().size(), 1u);
    EXPECT_EQ(db->installedPackages()[0]->get("Package"), "owner");

    // A list is outside input too: removing the package follows none of its lines out of the
    // root, through a link, or into the user's data.
    std::ofstream(outside / "victim") << "keep";
    scratch.write("/root/var/mobile/Library/Preferences/p.plist", "the user's");
    std::ofstream(root / "var/lib/dpkg/info/owner.list", std::ios::app)
        << "/../outside/victim\n/Library/Escape/victim\n/var/mobile/Library/Preferences/p.plist\n"
           "relative/path\n";
    springboard::RemovedPackage removed;
    ASSERT_TRUE(springboard::removePackage("owner", tree, &removed).ok());
    EXPECT_EQ(removed.files, std::vector<std::string>{"/Library/owned.txt"});
    EXPECT_TRUE(fs::exists(outside / "victim"));
    EXPECT_EQ(scratch.read("/root/var/mobile/Library/Preferences/p.plist"), "the user's");

    // Nor does the database itself lead out: a root whose /var/lib is a link outside is refused.
    const fs::path linked = scratch.path() / "linked";
    fs::create_directories(linked / "var");
    fs::create_directory_symlink(outside, linked / "var/lib");
    fs::remove(outside / "victim");
    const foundation::Status status =
        springboard::installPackage(scratch.path() / "owner.deb", {linked});
    EXPECT_NE(status.error().find("the package database /var/lib/dpkg leads through a link out"),
              std::string::npos)
        << status.error();
    EXPECT_TRUE(fs::is_empty(outside));
}

// A rootless package keeps its files under /var/jb; one that does not is refused.
TEST(AddonPackage, ARootlessPackageWithAFileOutsideVarJbIsRefused) {
    testsupport::TempRoot scratch;
    const fs::path root = scratch.path() / "root";
    fs::create_directories(root);
    debtest::writeDeb(
        scratch.path() / "t.deb", "Package: t\nVersion: 1\nArchitecture: iphoneos-arm64\n",
        {{"./var/jb/Library/ok.txt", AE_IFREG, "ok"}, {"./Library/x", AE_IFREG, "x"}});
    const foundation::Status status =
        springboard::installPackage(scratch.path() / "t.deb", {root, foundation::Layout::Rootless});
    EXPECT_NE(status.error().find("'/Library/x' lies outside /var/jb"), std::string::npos)
        << status.error();
    EXPECT_TRUE(fs::is_empty(root));
}

// Packages far larger on the phone than as files: too many members, too many bytes unpacked, or
// more than the disk has free; each is refused before anything is written, and the check reads
// the members' headers as they stream, never the package's contents at once.
TEST(AddonPackage, ABombIsRefusedBeforeAnythingIsWritten) {
    testsupport::TempRoot scratch;
    const fs::path root = scratch.path() / "root";
    fs::create_directories(root);
    auto members = [](std::size_t count, std::uint64_t zeros) {
        std::vector<TarEntry> data;
        for (std::size_t i = 0; i < count; ++i)
            data.push_back({"./Library/bomb/" + std::to_string(i), AE_IFREG, "", zeros});
        return data;
    };
    auto longNames = [](std::size_t count) {
        std::vector<TarEntry> data;
        for (std::size_t i = 0; i < count; ++i)
            data.push_back(
                {"./Library/" + std::to_string(i) + std::string(4000, 'n'), AE_IFREG, ""});
        return data;
    };
    springboard::InstallLimits small;
    small.maxUnpackedBytes = 1 << 20;
    springboard::InstallLimits fullDisk;
    fullDisk.freeBytes = [](const fs::path&) -> std::uint64_t { return 512 * 1024; };
    const struct {
        const char* name;
        std::vector<TarEntry> data;
        springboard::InstallLimits limits;
        std::string problem;
    } cases[] = {
        // The default limit: one member more than a package may hold (empty files: ~1 MB).
        {"many members",
         members(springboard::kMaxPackageMembers + 1, 0),
         {},
         "more than " + std::to_string(springboard::kMaxPackageMembers) + " members"},
        // Members each far under the limit whose sum is above it.
        {"many bytes", members(40, 32 * 1024), small, "unpacks to more than 1.0 MiB"},
        {"a full disk", members(4, 64 * 1024), fullDisk, "which has 0.5 MiB free"},
        // Names of the longest a path may be, empty files: the names alone are too much to check.
        {"long names", longNames(4200), {}, "its names take more than 16.0 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path deb = scratch.path() / "bomb.deb";
        debtest::writeDeb(deb, "Package: bomb\nVersion: 1\n", c.data);
        EXPECT_LT(fs::file_size(deb), 2u << 20);
        const foundation::Status status =
            springboard::installPackage(deb, {root}, nullptr, c.limits);
        EXPECT_NE(status.error().find(c.problem), std::string::npos) << status.error();
        EXPECT_NE(status.error().find("nothing was installed"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(root));
    }
}

// A member of 48 MiB is written as it streams: the process's peak memory grows by far less.
TEST(AddonPackage, ALargeMemberStreamsToDisk) {
    testsupport::TempRoot scratch;
    const fs::path deb = scratch.path() / "large.deb";
    constexpr std::uint64_t kSize = std::uint64_t{48} << 20;
    debtest::writeDeb(deb, "Package: large\nVersion: 1\n",
                      {{"./Library/large.bin", AE_IFREG, "", kSize}});
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    const fs::path root = scratch.path() / "root";
    fs::create_directories(root);
    springboard::InstalledPackage installed;
    ASSERT_TRUE(springboard::installPackage(deb, {root}, &installed).ok());
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(fs::file_size(root / "Library/large.bin"), kSize);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB of peak memory";
    EXPECT_FALSE(fs::exists(root / "Library/large.bin.dpkg-new"));
}

// The compressions the ecosystem's packages use (xz by the common toolchain, zstd by current
// repositories, none), as dpkg-deb writes them, all install.
TEST(AddonPackage, PackagesInEveryCompressionDpkgDebWritesInstall) {
    for (const char* compression : {"xz", "zstd", "none"}) {
        SCOPED_TRACE(compression);
        testsupport::TempRoot scratch;
        const fs::path deb = scratch.path() / "o.deb";
        ASSERT_EQ(std::system(("dpkg-deb --root-owner-group -Z" + std::string(compression) +
                               " --build " ONDALINE_BINARY_DIR "/package/Ondaline " + deb.string() +
                               " >/dev/null")
                                  .c_str()),
                  0);
        const fs::path root = scratch.path() / "root";
        fs::create_directories(root);
        const foundation::Status status = springboard::installPackage(deb, {root});
        ASSERT_TRUE(status.ok()) << status.error();
        for (const char* location : kLocations)
            EXPECT_TRUE(fs::is_regular_file(root / (location + 1))) << location;
    }
}
