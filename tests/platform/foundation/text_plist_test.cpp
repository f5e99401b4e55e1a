// The one property-list reader in all three encodings: the old text form (our own reader) read
// into the same objects as the XML form (libplist) of the same content, the encoding told from
// the bytes, and malformed text refused with the line of the fault. The fixtures are written here
// from the formats' descriptions.
#include "TempRoot.h"

#include "platform/foundation/FileIO.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TextPropertyList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using foundation::plist::Encoding;
using testsupport::TempRoot;

namespace {

// A view of the string's bytes, not a copy, so the string must outlive its use; a temporary lasts
// until the end of the full expression. The length comes from the string, which keeps embedded NUL
// bytes in the input.
std::span<const std::uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Little-endian UTF-16 with its byte-order mark.
std::string utf16le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        // The low byte goes first: U+00E9 becomes E9 00. Surrogates are not checked, so each unit
        // is written as given.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Drops the error text and leaves only the object, so callers have to check for null. The tests
// use it for the XML side, whose result serves as the expected value.
Ref<NSObject> read(const std::string& s) {
    return foundation::plist::parse(span(s));
}

// The body is inserted unchanged, so it must already be well-formed XML.
std::string xml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>\n";
}

// `depth` arrays inside each other around one string.
std::string nestedArrays(int depth) {
    // A depth of 3 gives "(((a)))". The string inside is not a container and adds nothing to the
    // depth.
    return std::string(static_cast<std::size_t>(depth), '(') + "a" +
           std::string(static_cast<std::size_t>(depth), ')');
}
// `depth` dictionaries inside each other, each the value of key k.
std::string nestedDictionaries(int depth) {
    // A depth of 2 gives "{k={k=v;};}": the openings come first, then one semicolon and brace for
    // each level.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{k=";
    s += "v";
    for (int i = 0; i < depth; ++i) s += ";}";
    return s;
}

} // namespace

// Each text is read into exactly what the XML beside it (libplist's reader) holds.
TEST(TextPropertyList, ReadsTheSameObjectsAsTheXmlFormOfTheSameContent) {
    // Each row pairs a text with XML of the same content. The text form has no numbers or
    // booleans, so 793 and YES stand as strings on the XML side too. In the escapes row, octal 101
    // is 65, the letter A; a surrogate pair joins into one character, while a lone surrogate
    // becomes U+FFFD. An unknown escape such as \q keeps just its letter.
    struct Case {
        const char* name;
        std::string text;
        std::string xml;
    } cases[] = {
        {"a filter with outer braces",
         "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }",
         xml("<dict><key>Filter</key><dict><key>Bundles</key><array>"
             "<string>com.apple.springboard</string></array></dict></dict>")},
        {"the strings-file form: no outer braces",
         "Filter = {\n  Bundles = (com.apple.springboard, com.apple.UIKit);\n  Mode = Any;\n};\n",
         xml("<dict><key>Filter</key><dict><key>Bundles</key><array>"
             "<string>com.apple.springboard</string><string>com.apple.UIKit</string></array>"
             "<key>Mode</key><string>Any</string></dict></dict>")},
        {"bare words of every allowed character",
         "{ path = /var/mobile/Library; id = com.example.a_b-c; cost = $9:30; }",
         xml("<dict><key>path</key><string>/var/mobile/Library</string><key>id</key>"
             "<string>com.example.a_b-c</string><key>cost</key><string>$9:30</string></dict>")},
        {"YES, NO and numbers stay strings",
         "{ isController = YES; off = NO; version = ( 793, 1144.17 ); n = -1; }",
         xml("<dict><key>isController</key><string>YES</string><key>off</key><string>NO</string>"
             "<key>version</key><array><string>793</string><string>1144.17</string></array>"
             "<key>n</key><string>-1</string></dict>")},
        {"escapes",
         R"({ s = "tab\tnew\nquote\" back\\"; u = "\U00e9\U20AC"; o = "\101\102";)"
         R"( pair = "\UD83D\UDE00"; lone = "\UD800x"; other = "\q"; single = 'it\'s "x"'; })",
         xml("<dict><key>s</key><string>tab\tnew\nquote\" back\\</string>"
             "<key>u</key><string>\xC3\xA9\xE2\x82\xAC</string>"
             "<key>o</key><string>AB</string>"
             "<key>pair</key><string>\xF0\x9F\x98\x80</string>"
             "<key>lone</key><string>\xEF\xBF\xBDx</string>"
             "<key>other</key><string>q</string>"
             "<key>single</key><string>it's \"x\"</string></dict>")},
        {"comments everywhere",
         "// a filter\n/* made by hand,\n   on two lines */ {\n  a = b; // the first\n"
         "  /* between */ c = ( d /* inside */, e ); }\n// the end",
         xml("<dict><key>a</key><string>b</string><key>c</key><array><string>d</string>"
             "<string>e</string></array></dict>")},
        {"a trailing comma and a missing last semicolon",
         "{ list = ( a, b, ); last = c }",
         xml("<dict><key>list</key><array><string>a</string><string>b</string></array>"
             "<key>last</key><string>c</string></dict>")},
        {"empty containers", "{ empty = (); none = {}; blank = \"\"; }",
         xml("<dict><key>empty</key><array/><key>none</key><dict/><key>blank</key><string/>"
             "</dict>")},
        {"data in whole bytes with spaces", "{ d = <0fbd 77\n 1C>; nothing = <>; }",
         xml("<dict><key>d</key><data>D713HA==</data><key>nothing</key><data></data></dict>")},
        {"a root array", "( one, \"two\", ( three ) )",
         xml("<array><string>one</string><string>two</string><array><string>three</string>"
             "</array></array>")},
        {"a key that comes again replaces the earlier value", "{ a = 1; b = 2; a = 3; }",
         xml("<dict><key>a</key><string>3</string><key>b</key><string>2</string></dict>")},
        {"the strings-file shortcut: a key alone", "\"Cancel\";\n\"OK\" = \"Fine\";",
         xml("<dict><key>Cancel</key><string>Cancel</string><key>OK</key><string>Fine</string>"
             "</dict>")},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF{ a = \"\xC3\xA9\"; }",
         xml("<dict><key>a</key><string>\xC3\xA9</string></dict>")},
        {"UTF-16 with a byte-order mark", utf16le(u"{ a = \"\u00e9\"; }"),
         xml("<dict><key>a</key><string>\xC3\xA9</string></dict>")},
    };
    for (const Case& c : cases) {
        // All rows share the same checks, so the row's name is what tells a reader which one
        // failed.
        SCOPED_TRACE(c.name);
        // The encoding is checked apart from the parse, so a wrong guess shows up as such and not
        // just as a confusing syntax error.
        EXPECT_EQ(foundation::plist::encodingOf(span(c.text)), Encoding::Text);
        EXPECT_EQ(foundation::plist::encodingOf(span(c.xml)), Encoding::XML);
        auto text = foundation::plist::parseWithError(span(c.text));
        // The error may be read only when there is no value, and the streamed message is evaluated
        // only on failure. A failed ASSERT leaves the whole test, so the remaining rows are not
        // tried.
        ASSERT_TRUE(text) << text.error();
        Ref<NSObject> expected = read(c.xml);
        // Keeps a mistake in a row's XML from reaching the comparison as a null object.
        ASSERT_TRUE(expected);
        // Compares content, not identity, since the two readers build separate objects. Both
        // descriptions are printed because a bare false would not show which entry differs.
        EXPECT_TRUE((*text)->isEqual(expected.get()))
            << (*text)->description() << "\nexpected\n"
            << expected->description();
    }
}

// The control-character escapes, which XML cannot hold all of, checked on their own.
TEST(TextPropertyList, ControlCharacterEscapes) {
    // The raw literal hands the backslashes to the parser instead of the C++ compiler. Octal
    // escapes may be shorter than three digits: \7 is the bell, \12 a newline, and \377 is 255, so
    // U+00FF, which takes two bytes in UTF-8. The local name hides the helper read() in this test.
    auto read = foundation::plist::parseWithError(span(R"(( "\a\b\f\v\r\7\12\377" ))"));
    ASSERT_TRUE(read) << read.error();
    auto* list = cast<NSArray>(read->get());
    ASSERT_TRUE(list);
    EXPECT_EQ(cast<NSString>(list->firstObject())->string(), "\a\b\f\v\r\a\n\xC3\xBF");
}

// The encoding is told from the bytes, so every reader of files takes all three; XML with a
// doctype and comments before its root and a binary list read as before.
TEST(TextPropertyList, EveryReaderOfFilesTakesEveryEncoding) {
    TempRoot root;
    // Puts a declaration, a comment and a doctype before the root element, so the encoding cannot
    // be told from the root tag standing first.
    const std::string doctype =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by hand -->\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<!-- the entry -->\n<dict><key>entry</key><dict>"
        "<key>label</key><string>Ondaline</string><key>isController</key><true/>"
        "</dict></dict></plist>\n";
    const std::string text = "{ entry = { label = Ondaline; isController = YES; }; }";
    Ref<NSDictionary> fromXml = cast<NSDictionary>(read(doctype));
    ASSERT_TRUE(fromXml);
    std::vector<std::uint8_t> binary;
    // The binary form is made from the XML one, so both files hold the same objects, including a
    // real boolean.
    ASSERT_TRUE(foundation::plist::serialize(fromXml.get(), NSPropertyListFormat::Binary, binary));
    EXPECT_EQ(foundation::plist::encodingOf(binary), Encoding::Binary);
    EXPECT_EQ(foundation::plist::encodingOf(span(doctype)), Encoding::XML);
    // Neither a leading space nor a missing XML declaration changes the answer, and the root may
    // even be a bare dict.
    EXPECT_EQ(foundation::plist::encodingOf(span(" <plist><dict/></plist>")), Encoding::XML);
    EXPECT_EQ(foundation::plist::encodingOf(span(" <dict></dict>")), Encoding::XML);
    // An opening angle bracket alone does not make XML: in the text form this is data of three
    // bytes, AB CD EF.
    EXPECT_EQ(foundation::plist::encodingOf(span("<abcdef>")), Encoding::Text);

    TempRoot::put("/entries/xml.plist", doctype);
    // Built from the iterator range, because a binary list may contain NUL bytes that would end a
    // C string early.
    TempRoot::put("/entries/binary.plist", std::string(binary.begin(), binary.end()));
    TempRoot::put("/entries/text.plist", text);
    for (const char* file : {"/entries/xml.plist", "/entries/binary.plist", "/entries/text.plist"}) {
        SCOPED_TRACE(file);
        Ref<NSDictionary> d = NSDictionary::dictionaryWithContentsOfFile(file);
        ASSERT_TRUE(d);
        auto* entry = cast<NSDictionary>(d->objectForKey("entry"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(cast<NSString>(entry->objectForKey("label"))->string(), "Ondaline");
        // A boolean in XML and binary, the string YES in the text form: both read as true.
        id isController = entry->objectForKey("isController");
        // The cast to a number gives null for the text form's string, which sends that case to the
        // string's own boolValue.
        EXPECT_TRUE(cast<NSNumber>(isController) ? cast<NSNumber>(isController)->boolValue()
                                                 : cast<NSString>(isController)->boolValue());
        // The mutable class must hand out a dictionary that can be changed, whichever reader
        // produced the content. The added key is not written back to the file.
        Ref<NSMutableDictionary> mutableCopy = NSMutableDictionary::dictionaryWithContentsOfFile(file);
        ASSERT_TRUE(mutableCopy);
        mutableCopy->setObject(make<NSString>("x"), "added");
    }
    // A text file is written back as XML or binary, never as text.
    Ref<NSDictionary> fromText = NSDictionary::dictionaryWithContentsOfFile("/entries/text.plist");
    ASSERT_TRUE(fromText->writeToFile("/entries/out.plist", true, NSPropertyListFormat::XML));
    EXPECT_EQ(foundation::plist::encodingOf(
                  [] {
                      // Reads the raw bytes, since loading the file as a dictionary would not show
                      // its encoding. This call takes a host path, unlike the dictionary methods,
                      // which take the phone's path. The returned vector lives until the
                      // comparison is finished.
                      std::vector<std::uint8_t> b;
                      (void)foundation::file::readAll(TempRoot::host("/entries/out.plist"), b);
                      return b;
                  }()),
              Encoding::XML);
    // The change of encoding must not change the content: YES came from text as a string and has
    // to come back from XML as a string.
    EXPECT_TRUE(NSDictionary::dictionaryWithContentsOfFile("/entries/out.plist")->isEqual(fromText.get()));
}

// A malformed text is an error naming the line of the fault; nothing is read from it.
TEST(TextPropertyList, MalformedTextIsAnErrorWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", " \n// only a comment\n", "line 3: the text holds no property list"},
        {"a missing semicolon between entries", "{\n a = b\n c = d;\n}",
         "line 3: expected ';' after the value of \"a\""},
        {"a missing equals sign", "{\n\n key value; }", "line 3: expected '=' after the key \"key\""},
        {"a dictionary left open", "{\n a = b;\n", "line 1: the dictionary opened here is not closed"},
        {"an array left open", "{ a = (\n b,\n c", "line 1: the array opened here is not closed"},
        {"an array without commas", "( a\n b )", "line 2: expected ',' or ')' in the array, found 'b'"},
        {"an empty element", "( a, , b )", "line 1: expected a value, found ','"},
        {"a string left open", "{ a = \"one\ntwo; }\n", "line 1: the string opened here is not closed"},
        {"a comment left open", "{ a = b; }\n/* never\nclosed", "line 2: the comment opened here is not closed"},
        {"data with half a byte", "{ d = <0fb>; }", "line 1: data holds half a byte"},
        {"data with another character", "{ d = <0g>; }", "line 1: data holds half a byte"},
        {"data left open", "{ d = <0f\n", "line 1: the data opened here is not closed"},
        {"a key that is not a string", "{ (a) = b; }", "line 1: expected a key (a string)"},
        {"text after the root", "{ a = b; }\n}", "line 2: unexpected '}' after the property list"},
        {"two roots", "( a ) ( b )", "line 1: unexpected '(' after the property list"},
        {"a stray character", "{ a = #; }", "line 1: expected a value, found '#'"},
        {"a strings file entry without its semicolon", "a = b\nc = d;",
         "line 2: expected ';' after the value of \"a\""},
        {"an escaped NUL", "{ a = \"x\\000\"; }", "line 1: a string holds a NUL character"},
        {"a NUL unit", "{ a = \"x\\U0\"; }", "line 1: a string holds a NUL character"},
        {"a raw NUL", std::string("{ a = \"x\0\"; }", 13), "line 1: a string holds a NUL character"},
        {"an escaped raw NUL", std::string("{ a = \"x\\\0\"; }", 14),
         "line 1: a string holds a NUL character"},
        {"\\U without digits", "{ a = \"\\Ux\"; }", "line 1: \\U in a string is not followed by hex digits"},
        {"a string that is not UTF-8", "{\n a = \"\xC3(\"; }", "line 2: the string that starts here is not UTF-8"},
        {"broken UTF-16", std::string("\xFF\xFE{\0\x00\xD8", 6), "line 1: the text starts as UTF-16"},
        {"dictionaries nested too deep", nestedDictionaries(300), "containers nested deeper than 256"},
        {"arrays nested too deep", nestedArrays(300), "containers nested deeper than 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the entry point that recognises the encoding, so the broken UTF-16 row is
        // tested from its byte-order mark on.
        auto read = foundation::plist::parseWithError(span(c.text));
        // If a text is read by mistake, the message shows what was made of it; the value is
        // touched only in that case.
        ASSERT_FALSE(read) << (*read)->description();
        // Searches instead of comparing the whole message, so the wording around the fragment may
        // change. The two rows on depth check no line number.
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
    // Nesting up to the limit reads, as it does in XML.
    EXPECT_TRUE(foundation::plist::parseText(span(nestedArrays(256))));
    // Checked for dictionaries as well as arrays, as both kinds of container have to accept the
    // same depth.
    EXPECT_TRUE(foundation::plist::parseText(span(nestedDictionaries(256))));
    // One level more than the limit is refused. Together with the 256 above, this pins the
    // boundary exactly, which the rows with 300 levels do not.
    EXPECT_FALSE(foundation::plist::parseText(span(nestedArrays(257))));
}
