// The hooking framework's loader in the host: add-ons come from the device root's add-on folder,
// each loaded only when its filter names the host, and a respring loads them afresh.
#include "HostFixture.h"

#include "platform/foundation/DeviceLayout.h"
#include "platform/foundation/Foundation.h"
#include "platform/substrate/ExtensionLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

using hosttest::HostTest;

namespace {

// A device path, kept as a string because the tests build names from it. root.host() turns it into
// a path in the test's temporary root, while root.write(), the log lines and loadedExtensions()
// use it in this form.
const std::string kFolder(foundation::DeviceLayout::folders().dynamicLibraries);

// An XML filter with one kind of entries.
std::string filter(const std::string& kind, const std::string& value, bool any = false) {
    // The kind and value go into the XML unescaped, so neither may hold characters such as & or <.
    // Mode belongs inside the Filter dictionary, beside the kind, not at the root.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Filter</key><dict><key>" +
           kind + "</key><array><string>" + value + "</string></array>" +
           (any ? "<key>Mode</key><string>Any</string>" : "") + "</dict></dict></plist>\n";
}

// Counts lines, not occurrences: a line holding the text twice adds one. The match is on a
// substring, so "probe: installed" also counts lines reading "probe: installed, load 1".
std::size_t logCount(const std::string& text) {
    std::size_t n = 0;
    for (const foundation::LogLine& l : foundation::SystemLog::shared().lines())
        n += l.text.find(text) != std::string::npos;
    return n;
}

// Add-ons have to be put in place before boot() or respring(), since those are the steps that load
// from the folder.
class ExtensionsTest : public HostTest {
protected:
    // The probe add-on copied into the add-on folder as NAME.so, with FILTER beside it unless
    // empty.
    void addLibrary(const std::string& name, const std::string& filterText) {
        const auto library = root.host(kFolder + "/" + name + ".so");
        // The folder may not exist yet in a new root, and copy_file does not create parent
        // folders.
        std::filesystem::create_directories(library.parent_path());
        // Each name gets a file of its own, so one probe can stand for several add-ons. This form
        // of copy_file throws if the target exists, so a test can use a name just once.
        std::filesystem::copy_file(PROBE_ADDON_PATH, library);
        // An empty text leaves the .plist out altogether, which is the case of a library without a
        // filter and not that of a filter with nothing in it.
        if (!filterText.empty()) root.write(kFolder + "/" + name + ".plist", filterText);
    }
};

} // namespace

TEST_F(ExtensionsTest, OnlyLibrariesWhoseFilterNamesTheHostAreLoadedInNameOrder) {
    // Zeta is added before Alpha but expected last in the loaded list, so the order checked below
    // comes from the names and not from the order of creation.
    addLibrary("Zeta", filter("Bundles", "com.apple.springboard"));
    addLibrary("Alpha", filter("Executables", "SpringBoard"));
    addLibrary("Other", filter("Bundles", "com.apple.Preferences"));
    addLibrary("Bare", "");
    // The same filter in the old text form instead of XML; it must load like the others.
    addLibrary("Text", "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }");
    // The array's closing parenthesis is missing. The line break after "Filter = {" puts the stray
    // semicolon on the second line, so the expected message also checks that lines are counted.
    addLibrary("Broken", "{ Filter = {\n Bundles = ( \"com.apple.springboard\"; }; }");
    const auto fifo = root.host(kFolder + "/Pipe.so");
    // A named pipe ends in .so like a library, but opening one for reading can block until a
    // writer comes. This runs after addLibrary() because mkfifo needs the folder to exist.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The pipe's filter matches the host, so its file type is the one reason left to skip it.
    root.write(kFolder + "/Pipe.plist", filter("Bundles", "com.apple.springboard"));
    auto& sb = boot();
    EXPECT_TRUE(sb.isAddonLoaded());
    EXPECT_EQ(sb.loadedExtensions(),
              (std::vector<std::string>{kFolder + "/Alpha.so", kFolder + "/Text.so",
                                        kFolder + "/Zeta.so"}));
    // One line from each of the three loaded copies: Alpha, Text and Zeta.
    EXPECT_EQ(logCount("probe: installed"), 3u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Bare.so: it has no filter Bare.plist"), 1u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Broken.so: its filter Broken.plist cannot be read: "
                       "line 2: expected ',' or ')' in the array, found ';'"),
              1u);
    EXPECT_EQ(logCount("skipped " + kFolder + "/Pipe.so: it is not a regular file"), 1u);
    // Every library gets one line; one not loaded says which key failed.
    EXPECT_EQ(logCount("skipped " + kFolder + "/Other.so: its Bundles (\"com.apple.Preferences\") "
                       "names no bundle loaded in SpringBoard"),
              1u);
    // Seven candidates, loaded or skipped, and exactly one line with the full path of each: a
    // library that was passed over silently would give 0, one reported twice would give 2.
    for (const char* name : {"Alpha", "Text", "Zeta", "Other", "Bare", "Broken", "Pipe"})
        EXPECT_EQ(logCount(kFolder + "/" + name + ".so"), 1u) << name;

    // A respring unloads both and loads them again from the folder, as fresh libraries.
    foundation::SystemLog::shared().clear();
    // Zeta's library goes while it is still loaded, and its filter stays behind. The respring
    // therefore unloads three libraries but installs two, and a .plist without its .so loads
    // nothing.
    std::filesystem::remove(root.host(kFolder + "/Zeta.so"));
    const foundation::Status status = sb.respring();
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(logCount("probe: unloaded"), 3u);
    // Both remaining probes must report their first load again, which shows that no state was
    // carried over from before the respring.
    EXPECT_EQ(logCount("probe: installed, load 1"), 2u);
    EXPECT_EQ(sb.loadedExtensions(),
              (std::vector<std::string>{kFolder + "/Alpha.so", kFolder + "/Text.so"}));
}

TEST_F(ExtensionsTest, AHostWithoutTheFolderBootsWithNoAddon) {
    // No add-on was put in the root, and that is not an error: the boot goes through and the list
    // is just empty.
    auto& sb = boot();
    EXPECT_FALSE(sb.isAddonLoaded());
    EXPECT_TRUE(sb.loadedExtensions().empty());
}

// Filters written by hand in the forms the add-on world ships (mostly the old text form, some
// XML), read from a file and decided against the host's identity as the phone decides them.
TEST_F(HostTest, FiltersAreDecidedAsThePhoneDecidesThem) {
    const substrate::Process& host = springboard::hostIdentity(); // iOS 8.4: 1145.15
    // The version cases follow one rule. A single number is a lower bound: 1140.10 admits 1145.15,
    // 1240.10 does not. Two numbers are a range without its upper end: [1145.15, 1145.16) admits
    // 1145.15, while [1100, 1145.15) and [1145.15, 1145.15) do not. Messages print the parsed
    // number, so 1240.10 appears as 1240.1.
    struct Case {
        const char* name;
        std::string filter;
        // Part of the expected reason, not all of it: the cases look for it inside the full
        // message.
        const char* whyNot; // null: loads
    } cases[] = {
        {"our own bundle, outer braces", "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }",
         nullptr},
        {"the strings-file form", "Filter = { Bundles = ( com.apple.springboard ); };", nullptr},
        {"one bound below the host's version",
         "Filter = { CoreFoundationVersion = ( 1140.10 ); Bundles = ( com.apple.springboard ); };",
         nullptr},
        {"one bound above it",
         "Filter = { CoreFoundationVersion = ( 1240.10 ); Bundles = ( com.apple.springboard ); };",
         "its CoreFoundationVersion [1240.1] leaves out 1145.15, the version of SpringBoard"},
        {"two bounds around it",
         "Filter = { CoreFoundationVersion = ( 1140.10, 1240.10 ); Bundles = ( com.apple.springboard ); };",
         nullptr},
        {"an older system's range",
         "Filter = { CoreFoundationVersion = ( 793, 1144.17 ); Bundles = ( com.apple.springboard ); };",
         "its CoreFoundationVersion [793, 1144.17) leaves out 1145.15"},
        {"the upper bound is left out",
         "Filter = { CoreFoundationVersion = ( 1100, 1145.15 ); Bundles = ( com.apple.springboard ); };",
         "its CoreFoundationVersion [1100, 1145.15) leaves out 1145.15"},
        {"the lower bound is kept",
         "Filter = { CoreFoundationVersion = ( 1145.15, 1145.16 ); Bundles = ( com.apple.springboard ); };",
         nullptr},
        {"equal bounds match no version",
         "Filter = { CoreFoundationVersion = ( 1145.15, 1145.15 ); Bundles = ( com.apple.springboard ); };",
         "its CoreFoundationVersion [1145.15, 1145.15) leaves out 1145.15"},
        {"bounds as XML numbers",
         "<plist version=\"1.0\"><dict><key>Filter</key><dict><key>CoreFoundationVersion</key>"
         "<array><real>1140.1</real><integer>1240</integer></array><key>Bundles</key><array>"
         "<string>com.apple.springboard</string></array></dict></dict></plist>",
         nullptr},
        {"several bundles, one of them loaded",
         "Filter = { Bundles = ( com.apple.Preferences, com.apple.mobilesafari, com.apple.springboard ); };",
         nullptr},
        {"a framework's bundle", "Filter = { Bundles = ( com.apple.FrontBoard ); };", nullptr},
        {"the platform's UIKit", "Filter = { Bundles = ( com.apple.UIKit ); };", nullptr},
        {"the platform's AVFoundation", "Filter = { Bundles = ( com.apple.avfoundation ); };", nullptr},
        {"the Settings app's bundle", "Filter = { Bundles = ( com.apple.Preferences ); };",
         "its Bundles (\"com.apple.Preferences\") names no bundle loaded in SpringBoard"},
        {"an empty bundle list", "Filter = { Bundles = ( ); };", "its Bundles list is empty"},
        {"Executables only", "Filter = { Executables = ( backboardd, SpringBoard ); };", nullptr},
        {"Executables only, another process", "Filter = { Executables = ( Preferences ); };",
         "its Executables (\"Preferences\") does not name SpringBoard"},
        {"Classes only", "Filter = { Classes = ( NSObject ); };", nullptr},
        {"Classes only, none the runtime has", "Filter = { Classes = ( NoSuchClassAnywhere ); };",
         "its Classes (\"NoSuchClassAnywhere\") names no class the runtime has"},
        {"every kind named must match",
         "Filter = { Bundles = ( com.apple.springboard ); Executables = ( Preferences ); };",
         "its Executables (\"Preferences\") does not name SpringBoard"},
        {"Mode = Any: one kind is enough",
         "Filter = { Bundles = ( com.apple.Preferences ); Executables = ( SpringBoard ); Mode = Any; };",
         nullptr},
        {"Mode = Any with an empty list beside a match",
         "Filter = { Bundles = ( ); Classes = ( NSObject ); Mode = \"Any\"; };", nullptr},
        {"Mode = Any: none matches",
         "Filter = { Bundles = ( com.apple.Preferences ); Executables = ( Preferences ); Mode = Any; };",
         "with Mode = Any, none of its kinds matches: its Bundles"},
        {"unknown keys are ignored",
         "{ Filter = { Bundles = ( com.apple.springboard ); Platforms = ( iphoneos ); }; "
         "Comment = \"made by hand\"; }",
         nullptr},
        {"a version alone names no kind", "Filter = { CoreFoundationVersion = ( 1140.10 ); };",
         "its filter names no Bundles, Executables or Classes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so every filter goes through the reading step and
        // not only the decision.
        root.write("/f.plist", c.filter);
        auto read = substrate::readFilter("/f.plist");
        // A filter that does not match must still be readable: not reading and not matching are
        // separate results, and only the second is tested here.
        ASSERT_TRUE(read) << read.error();
        // An empty string means the filter admits the host; otherwise it holds the reason that
        // ends up in the skip line.
        const std::string why = read->mismatch(host);
        // The null check has to come first, because std::string::find must not be given a null
        // pointer.
        if (!c.whyNot)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.whyNot), std::string::npos) << why;
    }
}

// Our own package's filter loads the add-on into the host, and nowhere else.
TEST(FilterRules, OurOwnFilterNamesTheHost) {
    // readFilter() takes a device path, so the packaged filter is first copied from the source
    // tree into a temporary root.
    testsupport::TempRoot root;
    std::ifstream in(std::string(ONDALINE_SOURCE_DIR) + "/packaging/addon/Ondaline.plist");
    // istreambuf_iterator copies every character, blanks and line breaks included; the empty
    // braces are the end-of-stream iterator.
    root.write("/Ondaline.plist", std::string(std::istreambuf_iterator<char>(in), {}));
    auto read = substrate::readFilter("/Ondaline.plist");
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->matches(springboard::hostIdentity()));
    // The version is the host's own, 1145.15, so the refusal can come only from the bundle and the
    // process name.
    EXPECT_FALSE(read->matches({{"com.apple.Preferences"}, "Preferences", 1145.15}));
}

TEST_F(HostTest, FiltersOfTheWrongShapeAreNotRead) {
    // These fail on reading, before any host is considered. In the second text the single closing
    // brace ends the inner dictionary, so the outer one is reported as left open. A version must
    // be a list of one or two numbers: none, three, a word or a bare number is refused.
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"<plist version=\"1.0\"><array/></plist>", "its root is not a dictionary"},
        {"{ Filter = { Bundles = ( a ) }", "line 1: the dictionary opened here is not closed"},
        {"<plist version=\"1.0\"><dict/></plist>", "it has no Filter dictionary"},
        {"<plist version=\"1.0\"><dict><key>Filter</key><dict><key>Bundles</key>"
         "<string>com.apple.springboard</string></dict></dict></plist>",
         "its Bundles is not an array of strings"},
        {"<plist version=\"1.0\"><dict><key>Filter</key><dict><key>Classes</key>"
         "<array><integer>1</integer></array></dict></dict></plist>",
         "its Classes is not an array of strings"},
        {"Filter = { CoreFoundationVersion = ( ); Bundles = ( com.apple.springboard ); };",
         "its CoreFoundationVersion is not a list of one or two numbers"},
        {"Filter = { CoreFoundationVersion = ( 793, 1144.17, 1200 ); Bundles = ( a ); };",
         "its CoreFoundationVersion is not a list of one or two numbers"},
        {"Filter = { CoreFoundationVersion = ( iOS8 ); Bundles = ( a ); };",
         "its CoreFoundationVersion is not a list of one or two numbers"},
        {"Filter = { CoreFoundationVersion = 1140.10; Bundles = ( a ); };",
         "its CoreFoundationVersion is not a list of one or two numbers"},
    };
    for (const Case& c : cases) {
        root.write("/f.plist", c.text);
        auto read = substrate::readFilter("/f.plist");
        EXPECT_FALSE(read) << c.text;
        EXPECT_NE(read.error().find(c.problem), std::string::npos) << read.error();
    }
    // The counterpart to the cases above: a well-formed filter, here with Mode set to Any, arrives
    // in the parsed fields.
    root.write("/f.plist", filter("Bundles", "com.apple.springboard", true));
    auto read = substrate::readFilter("/f.plist");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->bundles, std::vector<std::string>{"com.apple.springboard"});
    // A kind the filter does not name stays unset. That differs from an empty list, which counts
    // as named and is a reason not to match.
    EXPECT_FALSE(read->classes);
    EXPECT_TRUE(read->matchAny);
}
