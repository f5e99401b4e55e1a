// The naming rules of memos: the numbered default, what can be a file name, and the free name a
// save takes or a rename is refused.
#include "memos/MemoNaming.h"

#include <gtest/gtest.h>

#include <set>

using namespace ondaline;

namespace {

// The set is moved into the lambda, so the returned predicate owns its names and stays valid after
// the argument is gone.
NameTaken takenAmong(std::set<std::string> names) {
    return [names = std::move(names)](const std::string& n) { return names.count(n) > 0; };
}

} // namespace

TEST(MemoNaming, TheFreeNumberRuleLooksOneNumberAhead) {
    struct Case {
        std::vector<std::string> titles;
        const char* expected;
    };
    // Gaps are not filled: with 1 and 3 present the answer is 4, and "Recording 2" alone gives 3
    // although 1 is free. Titles must match exactly, so a lower-case "recording 1" or one with a
    // trailing space does not count.
    const Case cases[] = {
        {{}, "Recording 1"},
        {{"Recording 1"}, "Recording 2"},
        {{"Recording 1", "Recording 2"}, "Recording 3"},
        {{"Recording 2"}, "Recording 3"},
        {{"Recording 1", "Recording 3"}, "Recording 4"},
        {{"Kitchen", "recording 1", "Recording 1 "}, "Recording 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(freeNumberName(c.titles), c.expected);
}

TEST(MemoNaming, OnlyOneComponentThatFitsCanBeAFileName) {
    struct Case {
        std::string name;
        bool usable;
    };
    // The limit counts bytes with the extension included: 252 + 4 = 256 is one too many. Only "."
    // and ".." are ruled out among dot names; "..." and ".hidden" are ordinary file names.
    const Case cases[] = {
        {"Kitchen", true},
        {"   ", true},
        {"\xF0\x9F\x8E\xA4 idea", true},
        {".hidden", true},
        {"...", true},
        {std::string(251, 'x'), true}, // 251 + ".m4a" = 255 bytes
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"/", false},
        {std::string("a\0b", 3), false},
        {std::string(252, 'x'), false},
        {std::string(300, 'x'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFileNameComponent(c.name), c.usable) << "'" << c.name << "'";
}

TEST(MemoNaming, ASaveTakesTheFirstFreeNameAndNeverATakenOne) {
    const std::string long251(251, 'x');
    struct Case {
        std::string typed;
        std::set<std::string> taken;
        std::string expected;
    };
    // The suffix is added to the whole name, so a taken "Recording 1" becomes "Recording 1 2" and
    // not "Recording 2". An empty name is first replaced by the default and then goes through the
    // same search. For the 251-byte name, " 2" and ".m4a" would make 257 bytes, so the default is
    // used instead.
    const Case cases[] = {
        {"Kitchen", {}, "Kitchen"},
        {"", {}, "Recording 1"},
        {"Kitchen", {"Kitchen"}, "Kitchen 2"},
        {"Kitchen", {"Kitchen", "Kitchen 2", "Kitchen 3"}, "Kitchen 4"},
        {"Recording 1", {"Recording 1"}, "Recording 1 2"},
        {"", {"Recording 1"}, "Recording 1 2"},
        {"a", {"a"}, "a 2"}, // the scratch file's own name
        {"../x", {}, "Recording 1"},
        {"a/b", {}, "Recording 1"},
        {"..", {}, "Recording 1"},
        {std::string("a\0b", 3), {}, "Recording 1"},
        {std::string(300, 'x'), {}, "Recording 1"},
        {long251, {}, long251},
        {long251, {long251}, "Recording 1"}, // no room for " 2"
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveName(c.typed, "Recording 1", takenAmong(c.taken)), c.expected)
            << "'" << c.typed << "'";
}

TEST(MemoNaming, ARenameOntoAnEmptyUnusableOrTakenNameIsRefused) {
    const NameTaken taken = takenAmong({"Kitchen", "Memo"});
    struct Case {
        std::string typed;
        RenameRefusal expected;
    };
    // An empty name has its own refusal, apart from the other unusable ones. `std::string(1,
    // '\0')` has length 1, so it counts as unusable and not as empty. Nothing is numbered here: a
    // taken name is refused, where a save would move on to "Kitchen 2".
    const Case cases[] = {
        {"Garden", RenameRefusal::None},
        {"   ", RenameRefusal::None},
        {"", RenameRefusal::Empty},
        {"Kitchen", RenameRefusal::Taken},
        {"Memo", RenameRefusal::Taken},
        {"../x", RenameRefusal::NotAFileName},
        {"a/b", RenameRefusal::NotAFileName},
        {".", RenameRefusal::NotAFileName},
        {std::string(1, '\0'), RenameRefusal::NotAFileName},
        {std::string(300, 'y'), RenameRefusal::NotAFileName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renameRefusal(c.typed, taken), c.expected) << "'" << c.typed << "'";
}
