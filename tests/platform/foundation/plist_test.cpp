/*
 * Tests property lists in XML and binary form, from round trips to damaged files and replacement
 * during reading. Dictionaries go to disk through writeToFile and come back through the immutable
 * and mutable readers, while Python's plistlib acts as an independent partner in both directions.
 * Damaged binary input is put together by binaryList from raw object bytes, so one field can be
 * wrong while the others stay valid. The tests set a TempRoot first, since the helpers write
 * through the device root, and the exchange with Python needs python3 on the search path.
 */
#include "TempRoot.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using testsupport::TempRoot;

namespace {

// The folders of this path do not exist in a fresh root; the round-trip test first uses that to
// see a write fail, then makes them.
constexpr const char* kSettings =
    "/var/mobile/Library/Preferences/com.Kestrow.OndalinePreferences.plist";

Ref<NSString> S(const std::string& text) {
    return make<NSString>(text);
}

// Runs a Python script (with plistlib) on the given arguments; its exit status (0: success).
int runPython(const std::string& script, const std::vector<std::string>& args) {
    // The script lies inside the device root, so it is removed together with the root at the end
    // of the test.
    std::filesystem::path file = TempRoot::host("/script.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(file) << script;
    // Single quotes keep a path with spaces together as one shell word, so neither the path nor an
    // argument may contain a single quote itself.
    std::string command = "python3 '" + file.string() + "'";
    for (const auto& a : args)
        command += " '" + a + "'";
    int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code. A process that did not exit normally gives
    // -1, which no script can return, since exit codes run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A binary property list made by hand: the objects in order, 8-byte offsets, the given top.
std::string binaryList(const std::vector<std::string>& objects, std::uint64_t top,
                       unsigned refSize = 1) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects) {
        // Offsets count from the start of the file, magic included, so the first object is at 8.
        offsets.push_back(out.size());
        out += o;
    }
    // Writes the highest byte first, as the format demands: the value 5 in 8 bytes becomes seven
    // zero bytes followed by 5.
    auto putBE = [&out](std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Must be taken before the offsets are appended: it is the place where the table begins and
    // goes into the last field of the trailer.
    std::uint64_t table = out.size();
    for (auto off : offsets)
        putBE(off, 8);
    // Starts the 32-byte trailer: six zero bytes, the size of an offset, the size of an object
    // reference, then the object count, the top object and the table's place in 8 bytes each. A
    // reader finds everything else from here, so the order and sizes must stay exact.
    out += std::string(6, '\0');
    out += static_cast<char>(8);
    out += static_cast<char>(refSize);
    putBE(objects.size(), 8);
    putBE(top, 8);
    putBE(table, 8);
    return out;
}

// Taking ints lets callers list values above 0x7F and zero bytes without casts. The result carries
// its length, so a zero byte does not end it.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += static_cast<char>(c);
    return s;
}

// The depth counts the arrays alone; the dictionary around them is one more level. The bad-input
// test needs 200 to be read and 300 to be refused, so the reader's limit must lie between them.
// With a depth of 0 the key would have no value.
std::string nestedXml(int depth) {
    std::string x = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
    for (int i = 0; i < depth; ++i)
        x += "<array>";
    for (int i = 0; i < depth; ++i)
        x += "</array>";
    return x + "</dict></plist>";
}

// The order of the entries matters: the Python check expects the first four keys in this sequence.
// There is no date among them, because the precision kept depends on the format; tests that need a
// date add it.
Ref<NSMutableDictionary> sampleDictionary() {
    Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
    d->setObject(S("bars"), "form");
    d->setObject(NSNumber::yes(), "visualizer");
    d->setObject(NSNumber::no(), "onlyMusic");
    d->setObject(NSNumber::numberWithDouble(0.75), "visibility");
    d->setObject(NSNumber::numberWithInteger(-5), "negative");
    d->setObject(NSNumber::numberWithInteger(1LL << 40), "large");
    d->setObject(S("h\xC3\xA9llo \xE2\x9C\x93"), "unicode");
    // The length is given because the data starts with a zero byte, where a C string would already
    // end.
    d->setObject(NSData::dataWithBytes("\x00\x01\xff", 3), "data");
    d->setObject(NSArray::arrayWithObjects({S("one"), NSNumber::numberWithInt(2)}), "list");
    d->setObject(make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{{"inner", S("x")}}),
                 "nested");
    return d;
}

} // namespace

TEST(PropertyList, RoundTripsEveryTypeInBothFormatsKeepingOrder) {
    TempRoot root;
    Ref<NSMutableDictionary> d = sampleDictionary();
    d->setObject(NSDate::dateWithTimeIntervalSince1970(1797598800.0), "due");
    EXPECT_FALSE(d->writeToFile(kSettings, true)); // no folder yet: nothing is created
    std::filesystem::create_directories(TempRoot::host(kSettings).parent_path());
    // The order is recorded from the dictionary in memory, to be compared with the keys read back
    // from each format.
    std::vector<std::string> expected;
    for (const auto& [k, v] : *d)
        expected.push_back(k->string());
    for (auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        ASSERT_TRUE(d->writeToFile(kSettings, true, format));
        Ref<NSMutableDictionary> back =
            NSMutableDictionary::dictionaryWithContentsOfFile(kSettings);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(d)) << back->description();
        std::vector<std::string> keys;
        for (const auto& [k, v] : *back)
            keys.push_back(k->string());
        // Order is compared on its own, so the test does not depend on whether isEqual takes it
        // into account.
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(back->objectForKey("visualizer"), NSNumber::yes()); // the singleton itself
        // Numbers of different kinds can be equal, so the check by equality above would not show a
        // changed kind.
        EXPECT_TRUE(cast<NSNumber>(back->objectForKey("visibility"))->kind() ==
                    NSNumber::Kind::Real);
        back->setObject(S("lotus"), "form"); // the mutable reader's root is mutable...
        // ...and what it holds is not.
        EXPECT_FALSE(cast<NSMutableDictionary>(Ref<NSObject>(back->objectForKey("nested"))));
        // The immutable reader must not hand out a mutable root either.
        EXPECT_FALSE(
            cast<NSMutableDictionary>(NSDictionary::dictionaryWithContentsOfFile(kSettings)));
    }
    ASSERT_TRUE(d->writeToFile(kSettings, false)); // XML by default; written in place
    // Opens the host file directly, so the written text itself is checked without help from the
    // project's own reader.
    std::ifstream in(TempRoot::host(kSettings));
    std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("<key>form</key>"), std::string::npos);
    EXPECT_NE(written.find("<date>2026-12-18T13:00:00Z</date>"), std::string::npos);
}

TEST(PropertyList, ObjectsThatAreNotPropertyListsAreNotWritten) {
    TempRoot root;
    Ref<NSMutableDictionary> d = sampleDictionary();
    // A plain object has no property list form. One such value makes the whole write fail, and no
    // file may be left behind, not even a partial one.
    d->setObject(make<NSObject>(), "object");
    EXPECT_FALSE(d->writeToFile("/bad.plist", true));
    EXPECT_FALSE(std::filesystem::exists(TempRoot::host("/bad.plist")));
    // A container that holds itself is refused instead of recursing without end.
    Ref<NSMutableArray> loop = NSMutableArray::array();
    loop->addObject(loop);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(foundation::plist::serialize(loop, NSPropertyListFormat::XML, out));
    loop->removeAllObjects(); // break the cycle so the test does not leak
}

TEST(PropertyList, ReadsWhatPythonPlistlibWritesInBothFormats) {
    TempRoot root;
    const std::string script = R"(
import datetime, plistlib, sys
value = {
    "visualizer": True, "visibility": 0.75, "form": "bars", "holdGesture": "TRUE",
    "negative": -5, "big": 2**40, "unicode": "h\u00e9llo \u2713",
    "data": b"\x00\x01\xff", "list": [1, "two", 3.5, False], "nested": {"a": {"b": "c"}},
    "due": datetime.datetime(2026, 12, 18, 13, 0, 0, 123000),
    "old": datetime.datetime(1999, 6, 1, 0, 0, 0, 250000),
}
fmt = plistlib.FMT_BINARY if sys.argv[2] == "binary" else plistlib.FMT_XML
with open(sys.argv[1], "wb") as f:
    plistlib.dump(value, f, fmt=fmt, sort_keys=False)
)";
    for (std::string format : {"binary", "xml"}) {
        SCOPED_TRACE(format);
        // The format is passed as the second argument, from which the script picks its plistlib
        // writer.
        ASSERT_EQ(runPython(script, {TempRoot::host("/py.plist").string(), format}), 0);
        Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile("/py.plist");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->objectForKey("visualizer"), NSNumber::yes());
        EXPECT_EQ(cast<NSNumber>(d->objectForKey("visibility"))->doubleValue(), 0.75);
        EXPECT_TRUE(cast<NSString>(d->objectForKey("form"))->isEqualToString("bars"));
        // The file holds the text "TRUE" here, not a boolean, so the value is cast to a string and
        // boolValue reads the text.
        EXPECT_TRUE(cast<NSString>(d->objectForKey("holdGesture"))->boolValue());
        EXPECT_EQ(cast<NSNumber>(d->objectForKey("negative"))->integerValue(), -5);
        // 2^40 does not fit in 32 bits, so this fails if an integer is narrowed on the way.
        EXPECT_EQ(cast<NSNumber>(d->objectForKey("big"))->integerValue(), 1LL << 40);
        EXPECT_EQ(cast<NSString>(d->objectForKey("unicode"))->string(),
                  "h\xC3\xA9llo \xE2\x9C\x93");
        EXPECT_TRUE(cast<NSData>(d->objectForKey("data"))
                        ->isEqual(NSData::dataWithBytes("\x00\x01\xff", 3)));
        auto* list = cast<NSArray>(d->objectForKey("list"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 4u);
        EXPECT_EQ(list->objectAtIndex(3), NSNumber::no());
        auto* nested = cast<NSDictionary>(d->objectForKey("nested"));
        ASSERT_TRUE(nested);
        EXPECT_EQ(cast<NSDictionary>(nested->objectForKey("a"))->objectForKey("b")->description(),
                  "c");
        // XML dates hold whole seconds; binary ones keep the milliseconds, before 2001 too.
        double fraction = format == "binary" ? 1.0 : 0.0;
        auto* due = cast<NSDate>(d->objectForKey("due"));
        auto* old = cast<NSDate>(d->objectForKey("old"));
        ASSERT_TRUE(due && old);
        // The factor is 1 for binary and 0 for XML, so the old date is expected at .25 or at the
        // whole second. Half a millisecond of tolerance absorbs rounding, but not a lost fraction.
        EXPECT_NEAR(due->timeIntervalSince1970(), 1797598800.0 + 0.123 * fraction, 0.0005);
        EXPECT_NEAR(old->timeIntervalSince1970(), 928195200.0 + 0.25 * fraction, 0.0005);
    }
}

TEST(PropertyList, PythonPlistlibReadsWhatWeWriteInBothFormats) {
    TempRoot root;
    Ref<NSMutableDictionary> d = sampleDictionary();
    d->setObject(NSDate::dateWithTimeIntervalSince1970(1797598800.123), "due");
    d->setObject(NSDate::dateWithTimeIntervalSince1970(928195200.25), "old");
    // The script compares booleans with "is", because in Python 1 == True would let a plain number
    // pass. Dates may differ by less than a millisecond, since a binary date is a floating-point
    // count of seconds.
    const std::string script = R"(
import datetime, plistlib, sys
with open(sys.argv[1], "rb") as f:
    v = plistlib.load(f)
binary = sys.argv[2] == "binary"
ms = lambda s: datetime.timedelta(milliseconds=s)
checks = [
    list(v.keys())[:4] == ["form", "visualizer", "onlyMusic", "visibility"],
    v["form"] == "bars", v["visualizer"] is True, v["onlyMusic"] is False,
    v["visibility"] == 0.75, v["negative"] == -5, v["large"] == 2**40,
    v["unicode"] == "h\u00e9llo \u2713", v["data"] == b"\x00\x01\xff",
    v["list"] == ["one", 2], v["nested"] == {"inner": "x"},
    abs(v["due"] - datetime.datetime(2026, 12, 18, 13, 0, 0, 123000 if binary else 0)) < ms(1),
    abs(v["old"] - datetime.datetime(1999, 6, 1, 0, 0, 0, 250000 if binary else 0)) < ms(1),
]
sys.exit(0 if all(checks) else 1 + [i for i, c in enumerate(checks) if not c][0])
)";
    // The name serves twice: as the script's second argument, which selects the expected date
    // fractions, and as the label of a failure.
    for (auto [format, name] : {std::pair{NSPropertyListFormat::XML, "xml"},
                                std::pair{NSPropertyListFormat::Binary, "binary"}}) {
        ASSERT_TRUE(d->writeToFile("/ours.plist", true, format));
        // The status names the first check that failed (1 + its index).
        EXPECT_EQ(runPython(script, {TempRoot::host("/ours.plist").string(), name}), 0) << name;
    }
}

TEST(PropertyList, BadInputReadsAsNullWithoutCrashingOrHanging) {
    TempRoot root;
    // 0xD1 is a dictionary with one pair, whose key is object 1 and whose value is object 2; 0x51
    // is an ASCII string of one character and 0x09 is true, so this reads as a = true. The literal
    // is split because "\x51a" would be taken as one longer hex escape.
    const std::string validBinary = binaryList({bytes({0xD1, 1, 2}),
                                                "\x51"
                                                "a",
                                                bytes({0x09})},
                                               0);
    std::vector<std::uint8_t> validXml;
    ASSERT_TRUE(
        foundation::plist::serialize(sampleDictionary(), NSPropertyListFormat::XML, validXml));
    std::string xml(validXml.begin(), validXml.end());
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>(random());
    std::string badOffset = validBinary;
    // Counting back from the end, 32 bytes are the trailer and 8 * 3 the offsets of the three
    // objects, which leads to the highest byte of the first offset. The offset 8 becomes
    // 0x7F00000000000008.
    badOffset[badOffset.size() - 32 - 8 * 3] = '\x7F'; // the first offset points far away
    std::vector<std::string> dag; // each array refers twice to the next: 2^40 objects expanded
    for (int i = 0; i < 40; ++i)
        dag.push_back(bytes({0xA2, i + 1, i + 1}));
    // Object 40 ends the chain: both references of the last array, object 39, point here.
    dag.push_back(bytes({0x09}));
    std::vector<std::string> deep; // 300 arrays inside each other
    // The indices go past 255, so each reference takes two bytes, high byte first. The case that
    // uses this list must therefore pass a reference size of 2.
    for (int i = 0; i < 300; ++i)
        deep.push_back(bytes({0xA1, (i + 1) >> 8, (i + 1) & 0xFF}));
    deep.push_back(bytes({0x09}));
    // The spaces sit inside a well-formed empty dictionary, so the size is the only reason to
    // refuse this file.
    std::string huge = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" +
                       std::string(10 * 1024 * 1024, ' ') + "</dict></plist>";
    struct Case {
        const char* name;
        std::string content;
    };
    // In the binary rows, 0xD1, 1, 9 refers to object 9 of two, and 0xD1, 1, 0 makes the
    // dictionary its own value. 0x5F 0x10 0x7F announces 127 characters, more than the file has
    // left. The XML row with a NUL byte passes its length, 49, because a std::string made from the
    // bare literal would stop at that byte.
    const Case cases[] = {
        {"empty", ""},
        {"text", "not a property list at all"},
        {"random bytes", noise},
        {"random bytes after the binary magic", "bplist00" + noise},
        {"truncated binary", validBinary.substr(0, validBinary.size() / 2)},
        {"binary without its trailer", validBinary.substr(0, validBinary.size() - 1)},
        {"truncated XML", xml.substr(0, xml.size() / 2)},
        {"XML with an unclosed comment", "<plist><!-- <dict></dict></plist>"},
        {"root is an array", "<plist version=\"1.0\"><array><string>a</string></array></plist>"},
        {"root is a string", "<plist version=\"1.0\"><string>TRUE</string></plist>"},
        {"binary root is a boolean", binaryList({bytes({0x09})}, 0)},
        {"binary offset outside the file", badOffset},
        {"binary top object outside the table", binaryList({bytes({0x09})}, 5)},
        {"binary reference outside the table", binaryList({bytes({0xD1, 1, 9}), "\x51"
                                                                                "a"},
                                                          0)},
        {"binary string running past its end", binaryList({bytes({0xD1, 1, 2}),
                                                           "\x5F\x10\x7F"
                                                           "a",
                                                           bytes({0x09})},
                                                          0)},
        {"binary dictionary key that is not a string",
         binaryList({bytes({0xD1, 1, 1}), bytes({0x09})}, 0)},
        {"binary reference cycle", binaryList({bytes({0xD1, 1, 0}), "\x51"
                                                                    "a"},
                                              0)},
        // libplist aborts on a string holding U+0000, so these must never reach it.
        {"binary UTF-16 string holding a NUL", binaryList({bytes({0xD1, 1, 2}),
                                                           "\x51"
                                                           "a",
                                                           bytes({0x61, 0, 0})},
                                                          0)},
        {"binary ASCII key holding a NUL",
         binaryList({bytes({0xD1, 1, 2}), bytes({0x52, 'a', 0}), bytes({0x09})}, 0)},
        {"XML string referring to NUL",
         "<plist><dict><key>a</key><string>x&#x000;</string></dict></plist>"},
        {"XML holding a NUL byte",
         std::string("<plist><dict><key>a\0b</key><true/></dict></plist>", 49)},
        {"binary shared objects expanding without bound", binaryList(dag, 0)},
        {"binary nesting deeper than the limit", binaryList(deep, 0, 2)},
        {"XML nesting deeper than the limit", nestedXml(300)},
        {"10 MB file", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so each read must reflect the bytes just written and not the
        // case before.
        TempRoot::put("/bad.plist", c.content);
        EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/bad.plist"));
        EXPECT_FALSE(NSMutableDictionary::dictionaryWithContentsOfFile("/bad.plist"));
    }
    // The same bytes hand-made correctly do read: the cases above fail for the reason named.
    TempRoot::put("/good.plist", validBinary);
    Ref<NSDictionary> good = NSDictionary::dictionaryWithContentsOfFile("/good.plist");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->objectForKey("a"), NSNumber::yes());
    // The counterpart of the depth case above: 200 arrays are still within the limit, so ordinary
    // nesting is not refused.
    TempRoot::put("/nested.plist", nestedXml(200));
    EXPECT_TRUE(NSDictionary::dictionaryWithContentsOfFile("/nested.plist"));
    TempRoot::put("/array.plist",
                  "<plist version=\"1.0\"><array><string>a</string></array></plist>");
    // The dictionary readers refused this same list. Here it is read, so the refusal was about the
    // type of the root and not about parsing.
    EXPECT_TRUE(cast<NSArray>(foundation::plist::readFile("/array.plist")));
    // Missing files, folders and FIFOs (which must not block the reader).
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/missing.plist"));
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/var"));
    std::filesystem::create_directories(TempRoot::host("/folder.plist"));
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/folder.plist"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(TempRoot::host("/fifo.plist").c_str(), 0600), 0);
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/fifo.plist"));
}

TEST(PropertyList, AtomicWritesLeaveNoTemporaryFilesAndNeverShowAPartialFile) {
    TempRoot root;
    std::filesystem::create_directories(TempRoot::host("/prefs"));
    // Builds a dictionary that can be checked by itself: n filler entries plus "count", which
    // holds n as text. A complete file therefore has exactly one entry more than its "count" says.
    auto dictionaryOf = [](int n) {
        // Strings only: the writer thread must not share objects (reference counts are not
        // atomic) with the reader, and the boolean singletons are shared.
        Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
        // The values grow from 200 characters to 1643 for the fortieth, so versions with different
        // n differ clearly in length.
        for (int i = 0; i < n; ++i)
            d->setObject(make<NSString>(std::string(200 + i * 37, 'x')), "key" + std::to_string(i));
        d->setObject(make<NSString>(std::to_string(n)), "count");
        return d;
    };
    // Written before the thread starts, so the reader finds a complete file from its first read
    // on.
    ASSERT_TRUE(dictionaryOf(1)->writeToFile("/prefs/p.plist", true));
    // Both threads use this flag, so it has to be atomic; a plain bool would be a data race.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Rounds go from 1 to 40 entries and start over, and the format alternates, so each
        // replacement changes both the size and the encoding of the file.
        for (int round = 0; round < 300; ++round)
            dictionaryOf(1 + round % 40)
                ->writeToFile("/prefs/p.plist", true,
                              round % 2 ? NSPropertyListFormat::Binary : NSPropertyListFormat::XML);
        done = true;
    });
    int reads = 0, bad = 0;
    // Reads are counted here, not asserted: an assertion that returned early would destroy a
    // thread still joinable, which ends the program.
    while (!done) {
        Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile("/prefs/p.plist");
        ++reads;
        auto* count = d ? cast<NSString>(d->objectForKey("count")) : nullptr;
        // A failed read counts as bad too, since a rename leaves no moment without a complete
        // file. The text is turned into a number, and one is added for the "count" entry itself:
        // "40" must go with 41 entries.
        if (!count || static_cast<NSUInteger>(count->integerValue()) + 1 != d->count()) ++bad;
    }
    writer.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    // Without a single read the check on bad would pass while proving nothing.
    EXPECT_GT(reads, 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TempRoot::host("/prefs")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"p.plist"});
    // A write whose rename fails (the target is a folder) removes its temporary file.
    std::filesystem::create_directories(TempRoot::host("/prefs/dir.plist/inside"));
    EXPECT_FALSE(dictionaryOf(2)->writeToFile("/prefs/dir.plist", true));
    names.clear();
    for (const auto& e : std::filesystem::directory_iterator(TempRoot::host("/prefs")))
        names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so two names have to be sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dir.plist", "p.plist"}));
}

// Reading the same file again, as the settings are read every tick, must still see every change:
// a rewrite in place with the same size, an atomic replace, a removal; and one reader changing
// its mutable copy must not change what the next reader gets.
TEST(PropertyList, RereadsSeeEveryChangeAndNoReaderSeesAnothersEdits) {
    TempRoot root;
    std::filesystem::create_directories(TempRoot::host("/prefs"));
    const char* path = "/prefs/p.plist";
    // Reads the file anew at each call. The text is copied into a std::string because the
    // dictionary that holds it is released when the lambda returns.
    auto valueIn = [&] {
        Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile(path);
        auto* v = d ? cast<NSString>(d->objectForKey("form")) : nullptr;
        return v ? std::string(v->UTF8String()) : std::string("(none)");
    };
    NSMutableDictionary* first = nullptr;
    {
        Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
        d->setObject(S("bars"), "form");
        ASSERT_TRUE(d->writeToFile(path, true, NSPropertyListFormat::XML));
    }
    EXPECT_EQ(valueIn(), "bars");
    Ref<NSMutableDictionary> mine = NSMutableDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(mine);
    first = mine.get();
    mine->setObject(S("lotus"), "form");
    mine->setObject(S("x"), "extra");
    Ref<NSMutableDictionary> again = NSMutableDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(again);
    // "mine" is still alive, so its address cannot have been reused, and a different pointer
    // proves a separate object.
    EXPECT_NE(again.get(), first);
    // One entry means that the "extra" key added to the first copy has not reached this one.
    EXPECT_EQ(again->count(), 1u);
    EXPECT_EQ(valueIn(), "bars");

    // The same size, written in place (no new inode), then an atomic replace, then removal.
    std::string xml;
    {
        std::ifstream in(TempRoot::host(path));
        xml.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = xml.find("bars");
    ASSERT_NE(at, std::string::npos);
    // "tdAx" has four characters like "bars", so the file keeps its size and a reader that
    // compared sizes alone would miss the change.
    xml.replace(at, 4, "tdAx");
    // Opening with in and out does not truncate and keeps the same inode. The new text covers the
    // old one byte for byte, so nothing of the old content is left at the end.
    std::ofstream(TempRoot::host(path), std::ios::in | std::ios::out) << xml;
    EXPECT_EQ(valueIn(), "tdAx");
    {
        Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
        d->setObject(S("revolver"), "form");
        ASSERT_TRUE(d->writeToFile(path, true));
    }
    EXPECT_EQ(valueIn(), "revolver");
    // Removed without going through the property list code, so a reader that remembers content
    // still has to notice that the file is gone.
    std::filesystem::remove(TempRoot::host(path));
    EXPECT_EQ(valueIn(), "(none)");
}
