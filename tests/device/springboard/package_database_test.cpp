// The package manager's database and its control files: control files read as the ecosystem
// writes them, versions ordered as dpkg orders them, dependencies that are not installed as one
// warning each, and a package installed, upgraded and removed in both of the phone's layouts with
// the user's data left byte for byte as it was.
#include "DebBuilder.h"

#include "device/springboard/ControlFile.h"
#include "device/springboard/DeviceFolders.h"
#include "device/springboard/PackageInstall.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using debtest::TarEntry;
using foundation::Layout;

std::string fieldOf(const std::string& control, const std::string& field) {
    auto p = springboard::parseControlFile(control);
    return p ? p->get(field) : "<" + p.error() + ">";
}

} // namespace

// Control files as public packages write them: the fields are found whatever their case, with
// trailing blanks and carriage returns dropped, continuation lines kept, comments skipped.
TEST(ControlFile, ReadsControlFilesAsTheEcosystemWritesThem) {
    const struct {
        const char* name;
        std::string text, field, value;
    } cases[] = {
        {"lower-case names", "package: com.a.b\nversion: 1.2\n", "Package", "com.a.b"},
        {"mixed case", "PACKAGE: com.a.b\nVeRsIoN: 1.2\n", "version", "1.2"},
        {"trailing blanks", "Package: com.a.b   \nVersion: 1.2 \t\n", "Version", "1.2"},
        {"CRLF", "Package: com.a.b\r\nVersion: 1.2\r\n", "Version", "1.2"},
        {"only blanks and carriage returns", "Package: a\nTag: \r\r\n", "Tag", ""},
        {"no blank after the colon", "Package:com.a.b\nVersion:1.2\n", "Package", "com.a.b"},
        {"continuation lines", "Package: a\nDescription: short\n long one  \n .\n two\n",
         "Description", "short\n long one\n .\n two"},
        {"a folded Depends", "Package: a\nDepends: x,\n\ty (>= 1)\n", "Depends", "x,\n\ty (>= 1)"},
        {"Pre-Depends", "Package: a\npre-depends: dpkg (>= 1.19)\n", "Pre-Depends",
         "dpkg (>= 1.19)"},
        {"a comment", "# made by hand\nPackage: a\n", "Package", "a"},
        {"blank lines around it", "\n\nPackage: a\n\n", "Package", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldOf(c.text, c.field), c.value);
    }
    // Written back with dpkg's spelling of the names it knows, and the text as it was.
    auto p =
        springboard::parseControlFile("package: a\npre-depends: x\nx-custom: 1\nDescription: s\n"
                                      " more\n");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->text(), "Package: a\nPre-Depends: x\nx-custom: 1\nDescription: s\n more\n");

    const struct {
        const char* name;
        std::string text, problem;
    } bad[] = {
        {"not a field", "Package: a\nthis is not a field\n", "line 2: 'this is not a field'"},
        {"continuation first", " Package: a\n", "line 1: a continuation line"},
        {"twice", "Package: a\npackage: b\n", "line 2: the field package is given twice"},
        {"two paragraphs", "Package: a\n\nPackage: b\n", "more than one paragraph"},
        {"empty", "\n\n", "it is empty"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        auto parsed = springboard::parseControlFile(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.problem), std::string::npos) << parsed.error();
    }
}

// dpkg's order: epoch first, then upstream and revision with '~' before everything and digits
// compared as numbers.
TEST(ControlFile, VersionsCompareAsDpkgComparesThem) {
    const struct {
        const char *a, *b;
        int order; // the sign of compare(a, b)
    } cases[] = {
        {"1.0", "1.0", 0},      {"1.0", "1.0.1", -1},
        {"1.0~rc1", "1.0", -1}, {"1.0~~", "1.0~", -1},
        {"1:0.9", "2.0", 1},    {"0:1.0", "1.0", 0},
        {"1.0-1", "1.0-2", -1}, {"2.0-10", "2.0-9", 1},
        {"1.0", "1.0-1", -1},   {"1.0a", "1.0", 1},
        {"1.0a", "1.0+", -1},   {"1.01", "1.1", 0},
        {"1.10", "1.9", 1},     {"1.0+b1", "1.0", 1},
        {"10:1", "9:99", 1},    {"1.2.3-0ubuntu1", "1.2.3-0ubuntu2", -1},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_TRUE(springboard::isValidVersion(c.a));
        EXPECT_EQ(sign(springboard::compareVersions(c.a, c.b)), c.order);
        EXPECT_EQ(sign(springboard::compareVersions(c.b, c.a)), -c.order);
    }
    for (const char* bad : {"", "1:", "a:1.0", "x1.0", "1.0 2", "1.0-", "1.0_1", " 1.0"})
        EXPECT_FALSE(springboard::isValidVersion(bad)) << "'" << bad << "'";
}

// A Depends or Pre-Depends that nothing installed satisfies (by name, by what a package
// provides, or with the version asked for) is one warning line; the package installs anyway.
TEST(PackageDatabase, AnUnmetDependencyIsOneWarningLine) {
    for (Layout layout : {Layout::Rootful, Layout::Rootless}) {
        const std::string prefix(foundation::systemFolders(layout).prefix);
        SCOPED_TRACE(std::string(foundation::systemFolders(layout).name));
        testsupport::TempRoot scratch;
        const springboard::DeviceTree tree{scratch.path(), layout};
        ASSERT_TRUE(springboard::makeDeviceFolders(tree).ok());
        const fs::path deb = scratch.path() / "t.deb";
        debtest::writeDeb(deb,
                          "Package: org.example.t\nVersion: 1.0\nDepends: mobilesubstrate,\n"
                          " preferenceloader (>= 2.2),\n firmware (>= 99), libfoo | libbar\n"
                          "Pre-Depends: preferenceloader (<< 2)\n",
                          {{"." + prefix + "/Library/t.txt", AE_IFREG, "t"}});
        springboard::InstalledPackage installed;
        const foundation::Status status = springboard::installPackage(deb, tree, &installed);
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(installed.warnings,
                  (std::vector<std::string>{
                      "dpkg: warning: org.example.t pre-depends on preferenceloader (<< 2), which "
                      "is not installed",
                      "dpkg: warning: org.example.t depends on firmware (>= 99), which is not "
                      "installed",
                      "dpkg: warning: org.example.t depends on libfoo | libbar, which is not "
                      "installed"}));
    }
}

// The whole life of a package in each layout: installed (recorded in dpkg's files, its add-on in
// the hooking framework's folder, through the link on a rootless phone), upgraded (the new files,
// the old one it lacks gone, the user's data untouched) and removed (its files gone, the system
// folders and the user's data kept); a package for the other layout is refused saying so.
TEST(PackageDatabase, APackageIsInstalledUpgradedAndRemovedInBothLayouts) {
    const struct {
        Layout layout;
        std::string architecture;
        Layout other;
    } layouts[] = {{Layout::Rootful, "iphoneos-arm", Layout::Rootless},
                   {Layout::Rootless, "iphoneos-arm64", Layout::Rootful}};
    for (const auto& l : layouts) {
        const foundation::SystemFolders& folders = foundation::systemFolders(l.layout);
        SCOPED_TRACE(std::string(folders.name));
        testsupport::TempRoot scratch;
        const springboard::DeviceTree tree{scratch.path(), l.layout};
        ASSERT_TRUE(springboard::makeDeviceFolders(tree).ok());
        const std::string addons(folders.dynamicLibraries), prefix(folders.prefix);
        const std::string database(folders.packageDatabase);
        const std::string settings = "/var/mobile/Library/Preferences/org.example.tweak.plist";
        const std::string memo = "/var/mobile/Library/Ondaline/timers/OndalineTimers.plist";
        scratch.write(settings, "the user's settings");
        scratch.write(memo, "the user's reminders");

        auto deb = [&](const std::string& name, const std::string& version,
                       const std::string& architecture, const std::vector<TarEntry>& data) {
            const fs::path path = scratch.path() / (name + ".deb");
            debtest::writeDeb(path,
                              "Package: org.example.tweak\nVersion: " + version +
                                  "\nArchitecture: " + architecture +
                                  "\nDepends: mobilesubstrate\n",
                              data);
            return path;
        };
        const auto v1 = deb("v1", "1.0-1", l.architecture,
                            {{"." + addons + "/Tweak.so", AE_IFREG, "v1"},
                             {"." + addons + "/Tweak.plist", AE_IFREG, "filter"},
                             {"." + prefix + "/Library/Tweak/old.txt", AE_IFREG, "old"},
                             {"." + settings, AE_IFREG, "the package's default settings"}});
        springboard::InstalledPackage installed;
        foundation::Status status = springboard::installPackage(v1, tree, &installed);
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_TRUE(installed.warnings.empty()) << installed.warnings[0];
        EXPECT_EQ(scratch.read(addons + "/Tweak.so"), "v1");
        if (!folders.dynamicLibrariesLinkTarget.empty()) {
            EXPECT_TRUE(fs::is_symlink(tree.host(addons)));
            EXPECT_EQ(scratch.read(std::string(folders.dynamicLibrariesLinkTarget) + "/Tweak.so"),
                      "v1");
        }
        EXPECT_EQ(installed.kept, std::vector<std::string>{settings});
        const std::string list = scratch.read(database + "/info/org.example.tweak.list");
        EXPECT_TRUE(list.starts_with("/.\n")) << list;
        EXPECT_NE(list.find(addons + "/Tweak.so\n"), std::string::npos) << list;
        EXPECT_EQ(list.find("/var/mobile"), std::string::npos) << list;
        EXPECT_NE(scratch.read(database + "/status")
                      .find("Package: org.example.tweak\nStatus: install ok installed\n"),
                  std::string::npos);

        // The other layout's build of it is refused, saying why.
        const foundation::SystemFolders& other = foundation::systemFolders(l.other);
        const auto wrong =
            deb("wrong", "1.0-2", std::string(other.packageArchitecture),
                {{"." + std::string(other.dynamicLibraries) + "/Tweak.so", AE_IFREG, "x"}});
        status = springboard::installPackage(wrong, tree);
        EXPECT_NE(status.error().find("it is built for the " +
                                      std::string(foundation::systemFolders(l.other).name) +
                                      " layout"),
                  std::string::npos)
            << status.error();
        EXPECT_NE(status.error().find("this device's layout is " + std::string(folders.name)),
                  std::string::npos);

        const auto v2 = deb("v2", "1.0-2", l.architecture,
                            {{"." + addons + "/Tweak.so", AE_IFREG, "v2"},
                             {"." + addons + "/Tweak.plist", AE_IFREG, "filter"},
                             {"." + prefix + "/Library/Tweak/new.txt", AE_IFREG, "new"}});
        status = springboard::installPackage(v2, tree, &installed);
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(installed.previousVersion, "1.0-1");
        EXPECT_EQ(installed.removed, std::vector<std::string>{prefix + "/Library/Tweak/old.txt"});
        EXPECT_EQ(scratch.read(addons + "/Tweak.so"), "v2");
        EXPECT_FALSE(fs::exists(tree.host(prefix + "/Library/Tweak/old.txt")));
        EXPECT_EQ(scratch.read(prefix + "/Library/Tweak/new.txt"), "new");
        EXPECT_EQ(scratch.read(settings), "the user's settings");
        EXPECT_EQ(scratch.read(memo), "the user's reminders");

        springboard::RemovedPackage removed;
        status = springboard::removePackage("org.example.tweak", tree, &removed);
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(removed.version, "1.0-2");
        for (const std::string& gone :
             {addons + "/Tweak.so", addons + "/Tweak.plist", prefix + "/Library/Tweak/new.txt",
              prefix + "/Library/Tweak"})
            EXPECT_FALSE(fs::exists(tree.host(gone))) << gone;
        EXPECT_TRUE(fs::is_directory(tree.host(addons)));
        EXPECT_EQ(fs::is_symlink(tree.host(addons)), !folders.dynamicLibrariesLinkTarget.empty());
        EXPECT_TRUE(fs::is_directory(tree.host(std::string(folders.preferenceBundles))));
        EXPECT_EQ(scratch.read(settings), "the user's settings");
        EXPECT_EQ(scratch.read(memo), "the user's reminders");
        EXPECT_FALSE(fs::exists(tree.host(database + "/info/org.example.tweak.list")));
        auto db = springboard::PackageDatabase::open(tree);
        ASSERT_TRUE(db.ok()) << db.error();
        EXPECT_EQ(db->installed("org.example.tweak"), nullptr);
        EXPECT_EQ(db->installedPackages().size(), 2u); // the phone's own two
        EXPECT_NE(
            springboard::removePackage("org.example.tweak", tree).error().find("not installed"),
            std::string::npos);
        EXPECT_NE(springboard::removePackage("preferenceloader", tree).error().find("essential"),
                  std::string::npos);
    }
}

// A status file that does not read is reported with its line, by every step that needs the
// database; the boot's folder setup only logs it, so the phone still boots.
TEST(PackageDatabase, AnUnreadableStatusFileIsReportedNotGuessedAt) {
    testsupport::TempRoot scratch;
    scratch.write("/var/lib/dpkg/status",
                  "Package: a\nStatus: install ok installed\nnot a field\n");
    const springboard::DeviceTree tree{scratch.path()};
    ASSERT_TRUE(springboard::makeStandardFolders().ok());
    const std::string problem = "status does not read (line 3: 'not a field'";
    EXPECT_NE(springboard::makeDeviceFolders(tree).error().find(problem), std::string::npos);
    debtest::writeDeb(scratch.path() / "t.deb", "Package: t\nVersion: 1\n",
                      {{"./Library/t.txt", AE_IFREG, "t"}});
    const foundation::Status installed =
        springboard::installPackage(scratch.path() / "t.deb", tree);
    EXPECT_NE(installed.error().find(problem), std::string::npos) << installed.error();
    EXPECT_FALSE(fs::exists(scratch.host("/Library/t.txt")));
    EXPECT_NE(springboard::removePackage("a", tree).error().find(problem), std::string::npos);
    EXPECT_EQ(scratch.read("/var/lib/dpkg/status"),
              "Package: a\nStatus: install ok installed\nnot a field\n");
}

// An installation stopped while its files moved (a kill, a power cut) leaves the package
// half-installed, its list holding the files of both versions: removing it, or installing it
// again, leaves none of them behind.
TEST(PackageDatabase, AHalfInstalledPackageIsCleanedUpByRemovingOrInstallingIt) {
    for (const bool reinstall : {false, true}) {
        SCOPED_TRACE(reinstall ? "installed again" : "removed");
        testsupport::TempRoot scratch;
        const springboard::DeviceTree tree{scratch.path()};
        ASSERT_TRUE(springboard::makeDeviceFolders(tree).ok());
        const fs::path v1 = scratch.path() / "v1.deb", v2 = scratch.path() / "v2.deb";
        debtest::writeDeb(v1, "Package: t\nVersion: 1\n",
                          {{"./Library/t/a", AE_IFREG, "a1"}, {"./Library/t/old", AE_IFREG, "o"}});
        debtest::writeDeb(v2, "Package: t\nVersion: 2\n",
                          {{"./Library/t/a", AE_IFREG, "a2"}, {"./Library/t/new", AE_IFREG, "n"}});
        ASSERT_TRUE(springboard::installPackage(v1, tree).ok());
        // What the upgrade to 2 leaves when it is killed after moving "a" and "new" into place.
        scratch.write("/Library/t/a", "a2");
        scratch.write("/Library/t/new", "n");
        std::string status = scratch.read("/var/lib/dpkg/status");
        const std::string installed = "Package: t\nStatus: install ok installed\nVersion: 1\n";
        ASSERT_NE(status.find(installed), std::string::npos) << status;
        status.replace(status.find(installed), installed.size(),
                       "Package: t\nStatus: install reinstreq half-installed\nVersion: 2\n");
        scratch.write("/var/lib/dpkg/status", status);
        scratch.write("/var/lib/dpkg/info/t.list",
                      "/.\n/Library\n/Library/t\n/Library/t/a\n/Library/t/old\n/Library/t/new\n");
        auto db = springboard::PackageDatabase::open(tree);
        ASSERT_TRUE(db.ok());
        ASSERT_NE(db->installed("t"), nullptr);
        EXPECT_TRUE(springboard::isHalfInstalled(*db->installed("t")));

        if (reinstall) {
            springboard::InstalledPackage result;
            ASSERT_TRUE(springboard::installPackage(v2, tree, &result).ok());
            EXPECT_EQ(result.removed, std::vector<std::string>{"/Library/t/old"});
            EXPECT_EQ(scratch.read("/var/lib/dpkg/info/t.list"),
                      "/.\n/Library\n/Library/t\n/Library/t/a\n/Library/t/new\n");
            EXPECT_NE(scratch.read("/var/lib/dpkg/status")
                          .find("Package: t\nStatus: install ok installed\nVersion: 2\n"),
                      std::string::npos);
        } else {
            ASSERT_TRUE(springboard::removePackage("t", tree).ok());
            for (const char* gone :
                 {"/Library/t/a", "/Library/t/old", "/Library/t/new", "/Library/t"})
                EXPECT_FALSE(fs::exists(scratch.host(gone))) << gone;
        }
    }
}
