// Text that does not fit its label: one line ends in an ellipsis, more lines wrap at spaces (a
// word too long breaks between characters), and the last line that fits the height ends in an
// ellipsis when text is left over. Alerts lay out their long messages with it.
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Every byte advances 10 points, the ellipsis (three bytes) 10 as well.
class LabelLayout : public ::testing::Test {
protected:
    void SetUp() override {
        UIFont::setTextMeasurer([](std::string_view text, double, bool) {
            double width = 0;
            for (std::size_t i = 0; i < text.size(); ++i)
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) width += 10;
            return width;
        });
    }
    void TearDown() override { UIFont::setTextMeasurer(nullptr); }
};

TEST_F(LabelLayout, LinesWrapOrEndInAnEllipsis) {
    struct Case {
        const char* name;
        const char* text;
        std::int64_t lines;
        double width, height; // height 0: no limit
        std::vector<std::string> expected;
    };
    const std::string e = kEllipsis;
    const Case cases[] = {
        {"fits", "short", 1, 100, 0, {"short"}},
        {"one line, too long", "a long label", 1, 60, 0, {"a lon" + e}},
        {"one line, cut before a space", "abcd efgh", 1, 60, 0, {"abcd" + e}},
        {"wraps at spaces", "one two three four", 0, 90, 0, {"one two", "three", "four"}},
        {"a word longer than the width", "abcdefghij k", 0, 40, 0, {"abcd", "efgh", "ij k"}},
        {"at most two lines", "one two three four", 2, 90, 0, {"one two", "three" + e}},
        {"as many as the height holds",
         "one two three four",
         0,
         90,
         17 * 1.2 * 2,
         {"one two", "three" + e}},
        {"own line breaks", "ab\ncd", 0, 100, 0, {"ab", "cd"}},
        {"empty", "", 0, 100, 0, {""}},
        {"multibyte characters stay whole",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         1,
         30,
         0,
         {"\xC3\xA9\xC3\xA9" + e}},
    };
    for (const Case& c : cases) {
        Ref<UILabel> label = make<UILabel>();
        label->setText(c.text);
        label->setNumberOfLines(c.lines);
        EXPECT_EQ(label->linesForSize(c.width, c.height), c.expected) << c.name;
        std::string joined;
        for (const std::string& line : c.expected)
            joined += (joined.empty() ? "" : "\n") + line;
        EXPECT_EQ(label->displayedText(c.width, c.height), joined) << c.name;
    }
}

TEST_F(LabelLayout, AnAlertGrowsForALongMessageAndTitle) {
    auto heightOf = [](const std::string& title, const std::string& message) {
        Ref<UIAlertView> alert =
            make<UIAlertView>(title, message, nullptr, "Cancel", std::vector<std::string>{"OK"});
        alert->layoutIfNeeded();
        return alert->frame().size.height;
    };
    const double shortOne = heightOf("Title", "A line.");
    const std::string longMessage(400, 'x');
    EXPECT_GT(heightOf("Title", longMessage), shortOne + 3 * 18);   // many more lines
    EXPECT_GT(heightOf(std::string(60, 't'), "A line."), shortOne); // the title wraps too
    // A message of any length keeps the alert on the screen: its lines are capped.
    EXPECT_LT(heightOf("Title", std::string(100000, 'x')), 568);
}

// A field being typed into shows the end of a text too long for it, where the caret is; once it
// no longer edits it shows the whole text (which the renderer ends with an ellipsis).
TEST_F(LabelLayout, AnEditingFieldShowsTheEndOfALongText) {
    Ref<UITextField> field = make<UITextField>(CGRectMake(0, 0, 100, 30)); // 100 - 2 insets wide
    field->setText("abcdefghijklmnop");
    field->layoutIfNeeded();
    UILabel* label = nullptr;
    for (const Ref<UIView>& v : field->subviews())
        if (auto* l = cast<UILabel>(v.get())) label = l;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "abcdefghijklmnop");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->layoutIfNeeded();
    const double width = label->frame().size.width;
    const std::string shown = label->text();
    EXPECT_LE(10.0 * double(shown.size()), width);
    EXPECT_GT(10.0 * double(shown.size() + 1), width); // as much as fits
    EXPECT_EQ(std::string("abcdefghijklmnop").substr(16 - shown.size()), shown);
    field->insertText("q");
    field->layoutIfNeeded();
    EXPECT_EQ(label->text().back(), 'q');
    ASSERT_TRUE(field->resignFirstResponder());
    field->layoutIfNeeded();
    EXPECT_EQ(label->text(), "abcdefghijklmnopq");
}

} // namespace
