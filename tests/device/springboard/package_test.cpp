// The add-on's package as built (dpkg-deb reads it) and the device's installer: the built package
// puts the add-on, its filter, the pane's bundle and its Settings entry where the phone keeps them;
// a package that would write outside the device root, or holds a link, is refused whole.
#include "device/springboard/PackageInstall.h"
#include "tests/support/TempRoot.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPackage = ONDALINE_BINARY_DIR "/lib/ondaline/Ondaline.deb";

const char* const kLocations[] = {
    "/Library/MobileSubstrate/DynamicLibraries/Ondaline.so",
    "/Library/MobileSubstrate/DynamicLibraries/Ondaline.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/OndalinePreferences",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/Info.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/OndalinePreferences.plist",
    "/Library/PreferenceBundles/OndalinePreferences.bundle/help/usage.md",
    "/Library/PreferenceLoader/Preferences/OndalinePreferences.plist",
};

std::string output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// A tar.gz in memory holding the entries (name, type, text).
struct TarEntry {
    std::string name;
    unsigned type = AE_IFREG;
    std::string text;
};

std::vector<char> tarGz(const std::vector<TarEntry>& entries) {
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_ustar(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.text.c_str());
        if (e.type == AE_IFREG)
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.text.size()));
        archive_write_header(a, entry);
        if (e.type == AE_IFREG) archive_write_data(a, e.text.data(), e.text.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    buffer.resize(used);
    return buffer;
}

// A .deb: debian-binary, control.tar.gz and data.tar.gz in an ar archive.
void writeDeb(const fs::path& path, const std::vector<TarEntry>& data) {
    const std::vector<std::pair<std::string, std::vector<char>>> members = {
        {"debian-binary", {'2', '.', '0', '\n'}},
        {"control.tar.gz", tarGz({{"./control", AE_IFREG, "Package: test\nVersion: 2\n"}})},
        {"data.tar.gz", tarGz(data)},
    };
    archive* a = archive_write_new();
    archive_write_set_format_ar_svr4(a);
    archive_write_open_filename(a, path.c_str());
    for (const auto& [name, bytes] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

} // namespace

TEST(AddonPackage, DpkgDebListsTheControlFieldsAndThePhoneLocations) {
    const std::string info = output("dpkg-deb --info " + kPackage);
    for (const char* field : {"Package: com.kestrow.ondaline", "Name: Ondaline", "Version: ",
                              "Architecture: ", "Depends: mobilesubstrate, preferenceloader",
                              "Description: ", "Maintainer: ", "Section: "})
        EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
    const std::string contents = output("dpkg-deb --contents " + kPackage);
    for (const char* location : kLocations)
        EXPECT_NE(contents.find(std::string(".") + location), std::string::npos) << location << "\n"
                                                                                 << contents;
}

TEST(AddonPackage, InstallingTheBuiltPackagePutsEachFileWhereThePhoneKeepsIt) {
    testsupport::TempRoot root;
    springboard::InstalledPackage installed;
    const springboard::Status status =
        springboard::installPackage(kPackage, root.path(), &installed);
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
        springboard::installPackage(ONDALINE_BINARY_DIR "/package/Ondaline", fromFolder.path())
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
        const springboard::Status status = springboard::installPackage(deb, root);
        EXPECT_NE(status.error().find(c.problem), std::string::npos) << status.error();
        EXPECT_NE(status.error().find("nothing was installed"), std::string::npos) << status.error();
        EXPECT_TRUE(fs::is_empty(root));
        EXPECT_FALSE(fs::exists(scratch.path() / "outside.txt"));
    }
    // The same package without the bad entry installs.
    testsupport::TempRoot scratch;
    writeDeb(scratch.path() / "good.deb", {{"./Library/ok.txt", AE_IFREG, "ok"}});
    springboard::InstalledPackage installed;
    ASSERT_TRUE(
        springboard::installPackage(scratch.path() / "good.deb", scratch.path(), &installed).ok());
    EXPECT_EQ(installed.name, "test");
    EXPECT_EQ(installed.version, "2");
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "Library/ok.txt"));
}
