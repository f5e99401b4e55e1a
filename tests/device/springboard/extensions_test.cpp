// The hooking framework's loader in the host: add-ons come from the device root's add-on folder,
// each loaded only when its filter names the host, and a respring loads them afresh.
#include "HostFixture.h"

#include "platform/foundation/DeviceLayout.h"
#include "platform/foundation/Foundation.h"
#include "platform/substrate/ExtensionLoader.h"

#include <filesystem>

#include <sys/stat.h>

using hosttest::HostTest;

namespace {

const std::string kFolder(foundation::DeviceLayout::folders().dynamicLibraries);

// An XML filter with one kind of entries.
std::string filter(const std::string& kind, const std::string& value, bool any = false) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Filter</key><dict><key>" +
           kind + "</key><array><string>" + value + "</string></array>" +
           (any ? "<key>Mode</key><string>Any</string>" : "") + "</dict></dict></plist>\n";
}

std::size_t logCount(const std::string& text) {
    std::size_t n = 0;
    for (const foundation::LogLine& l : foundation::SystemLog::shared().lines())
        n += l.text.find(text) != std::string::npos;
    return n;
}

class ExtensionsTest : public HostTest {
protected:
    // The probe add-on copied into the add-on folder as NAME.so, with FILTER beside it unless
    // empty.
    void addLibrary(const std::string& name, const std::string& filterText) {
        const auto library = root.host(kFolder + "/" + name + ".so");
        std::filesystem::create_directories(library.parent_path());
        std::filesystem::copy_file(PROBE_ADDON_PATH, library);
        if (!filterText.empty()) root.write(kFolder + "/" + name + ".plist", filterText);
    }
};

} // namespace

TEST_F(ExtensionsTest, OnlyLibrariesWhoseFilterNamesTheHostAreLoadedInNameOrder) {
    addLibrary("Zeta", filter("Bundles", "com.apple.springboard"));
    addLibrary("Alpha", filter("Executables", "SpringBoard"));
    addLibrary("Other", filter("Bundles", "com.apple.Preferences"));
    addLibrary("Bare", "");
    addLibrary("Broken", "{Filter = {Bundles = (\"com.apple.springboard\");};}"); // text form
    const auto fifo = root.host(kFolder + "/Pipe.so");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    root.write(kFolder + "/Pipe.plist", filter("Bundles", "com.apple.springboard"));
    auto& sb = boot();
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_EQ(sb.loadedExtensions(),
              (std::vector<std::string>{kFolder + "/Alpha.so", kFolder + "/Zeta.so"}));
    EXPECT_EQ(logCount("probe: installed"), 2u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Bare.so: it has no filter Bare.plist"), 1u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Broken.so: its filter Broken.plist cannot be read"),
              1u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Pipe.so: it is not a regular file"), 1u);
    EXPECT_EQ(logCount("Other.so"), 0u); // a filter for another process is no news

    // A respring unloads both and loads them again from the folder, as fresh libraries.
    foundation::SystemLog::shared().clear();
    std::filesystem::remove(root.host(kFolder + "/Zeta.so"));
    const springboard::Status status = sb.respring();
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(logCount("probe: unloaded"), 2u);
    EXPECT_EQ(logCount("probe: installed, load 1"), 1u);
    EXPECT_EQ(sb.loadedExtensions(), std::vector<std::string>{kFolder + "/Alpha.so"});
}

TEST_F(ExtensionsTest, AHostWithoutTheFolderBootsWithNoAddon) {
    auto& sb = boot();
    EXPECT_FALSE(sb.isAddonLoaded());
    EXPECT_TRUE(sb.loadedExtensions().empty());
}

// The phone's filter rules: each kind present must match unless Mode is "Any".
TEST(FilterRules, MatchTheProcessAsThePhoneDoes) {
    const substrate::Process host{{"com.apple.springboard", "com.apple.UIKit"}, "SpringBoard"};
    struct Case {
        const char* name;
        substrate::Filter filter;
        bool matches;
    } cases[] = {
        {"bundle", {{"com.apple.springboard"}, {}, {}, false}, true},
        {"one of the bundles", {{"com.apple.Preferences", "com.apple.springboard"}, {}, {}}, true},
        {"a framework's bundle", {{"com.apple.UIKit"}, {}, {}}, true},
        {"another bundle", {{"com.apple.Preferences"}, {}, {}}, false},
        {"executable", {{}, {}, {"SpringBoard"}}, true},
        {"a class the process has", {{}, {"NSObject"}, {}}, true},
        {"a class it lacks", {{}, {"NoSuchClassAnywhere"}, {}}, false},
        {"all kinds must match", {{"com.apple.springboard"}, {}, {"Preferences"}}, false},
        {"Mode Any: one is enough", {{"com.apple.springboard"}, {}, {"Preferences"}, true}, true},
        {"Mode Any: none matches", {{"com.apple.Preferences"}, {}, {"Preferences"}, true}, false},
        {"an empty filter names nothing", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.matches(host), c.matches) << c.name;
}

TEST_F(HostTest, FiltersOfTheWrongShapeAreNotRead) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"<plist version=\"1.0\"><array/></plist>", "it is not a property list"},
        {"<plist version=\"1.0\"><dict/></plist>", "it has no Filter dictionary"},
        {"<plist version=\"1.0\"><dict><key>Filter</key><dict><key>Bundles</key>"
         "<string>com.apple.springboard</string></dict></dict></plist>",
         "its Bundles is not an array of strings"},
        {"<plist version=\"1.0\"><dict><key>Filter</key><dict><key>Classes</key>"
         "<array><integer>1</integer></array></dict></dict></plist>",
         "its Classes is not an array of strings"},
    };
    for (const Case& c : cases) {
        root.write("/f.plist", c.text);
        auto read = substrate::readFilter("/f.plist");
        EXPECT_FALSE(read) << c.text;
        EXPECT_NE(read.error().find(c.problem), std::string::npos) << read.error();
    }
    root.write("/f.plist", filter("Bundles", "com.apple.springboard", true));
    auto read = substrate::readFilter("/f.plist");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->bundles, std::vector<std::string>{"com.apple.springboard"});
    EXPECT_TRUE(read->matchAny);
}
