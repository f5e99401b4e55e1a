// Specifier files are read by the platform's one property-list reader, so a pane written in the
// old text form, with or without its outer braces, gives the same specifiers as one in XML.
#include "platform/foundation/Foundation.h"
#include "platform/preferences/Preferences.h"
#include "tests/support/TempRoot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(SpecifierFileEncodings, TextFormSpecifierFilesGiveTheirSpecifiers) {
    testsupport::TempRoot root;
    const char* const texts[] = {
        "{\n  title = Pane;\n  items = (\n    { cell = PSGroupCell; label = \"Look\"; },\n"
        "    { cell = PSSwitchCell; label = Enabled; key = visualizer; default = YES; },\n  );\n}\n",
        "// the strings-file form\ntitle = Pane;\nitems = (\n  { cell = PSGroupCell; label = Look },\n"
        "  { cell = PSSwitchCell; label = Enabled; key = visualizer; default = YES }\n);\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::filesystem::path file = root.path() / "Pane.plist";
        std::ofstream(file) << text;
        Ref<NSMutableArray> list = preferences::loadSpecifierFile(file, nullptr);
        ASSERT_EQ(list->count(), 2u);
        auto* group = cast<PSSpecifier>(list->objectAtIndex(0));
        auto* toggle = cast<PSSpecifier>(list->objectAtIndex(1));
        EXPECT_EQ(group->cellType(), PSGroupCell);
        EXPECT_EQ(toggle->cellType(), PSSwitchCell);
        EXPECT_EQ(toggle->key(), "visualizer");
        // The text form has no booleans: the default is the string YES, which reads as true.
        auto* value = cast<NSString>(toggle->defaultValue());
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->boolValue());
    }
}
