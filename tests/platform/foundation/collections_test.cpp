/*
 * Tests the ordered collections: arrays searched by equality and dictionaries that keep insertion
 * order, with the exceptions raised for bad arguments. The tests build containers through
 * factories or make, change them, and often flatten them with keysOf or textsOf so a whole
 * sequence is compared in one expectation. S wraps text in a fresh string object, so a match found
 * in a container comes from equality rather than from a shared pointer.
 */
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
Ref<NSString> S(const std::string& text) {
    return make<NSString>(text);
}

// Walks the dictionary's own iterator instead of calling allKeys, so the order returned is the
// iteration order; one test checks allKeys against it separately.
std::vector<std::string> keysOf(const NSDictionary* d) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : *d)
        keys.push_back(key->string());
    return keys;
}

// The tests rely on a string's description being its bare text, without quotes.
std::vector<std::string> textsOf(const NSArray* a) {
    std::vector<std::string> out;
    for (const auto& o : *a)
        out.push_back(o->description());
    return out;
}
} // namespace

TEST(NSArray, KeepsOrderAndSearchesByEquality) {
    Ref<NSMutableArray> a = NSMutableArray::array();
    a->addObject(S("b"));
    a->addObject(S("c"));
    a->insertObject(S("a"), 0);
    a->insertObject(S("d"), 3); // at the end
    EXPECT_EQ(textsOf(a), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(a->count(), 4u);
    EXPECT_EQ(a->firstObject()->description(), "a");
    EXPECT_EQ(a->lastObject()->description(), "d");
    EXPECT_EQ(a->indexOfObject(S("c")), 2u); // an equal string, not the same object
    EXPECT_EQ(a->indexOfObject(S("z")), NSNotFound);
    EXPECT_TRUE(a->containsObject(S("b")));
    a->addObject(S("b"));
    a->removeObject(S("b")); // every equal element goes
    EXPECT_EQ(textsOf(a), (std::vector<std::string>{"a", "c", "d"}));
    a->removeObjectAtIndex(0);
    EXPECT_EQ(textsOf(a), (std::vector<std::string>{"c", "d"}));
    a->removeAllObjects();
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(a->firstObject(), nullptr);
    EXPECT_TRUE(a->isKindOfClass(objc_getClass("NSArray")));
    // Equality looks past mutability and compares the elements: the number 1 matches the boolean
    // yes because numbers compare by value.
    EXPECT_TRUE(NSArray::arrayWithObjects({S("x"), NSNumber::numberWithInt(1)})
                    ->isEqual(NSMutableArray::arrayWithObjects({S("x"), NSNumber::yes()})));
}

TEST(NSArray, FaultsOfTheCallerRaiseAsOnThePhone) {
    Ref<NSMutableArray> a = NSMutableArray::arrayWithObjects({S("a"), S("b"), S("c")});
    try {
        (void)a->objectAtIndex(5);
        FAIL();
    } catch (const NSRangeException& e) {
        // The message gives the index asked for and the range that would have worked: three
        // elements make it [0 .. 2].
        EXPECT_STREQ(e.what(), "*** -[__NSArrayM objectAtIndex:]: index 5 beyond bounds [0 .. 2]");
    }
    // An empty array has no valid index, so even 0 raises.
    EXPECT_THROW((void)NSArray::array()->objectAtIndex(0), NSRangeException);
    EXPECT_THROW(a->removeObjectAtIndex(3), NSRangeException);
    // With three elements, insertion is allowed at 0 to 3, where 3 appends; 4 would leave a gap.
    EXPECT_THROW(a->insertObject(S("x"), 4), NSRangeException);
    EXPECT_THROW(a->addObject(nullptr), NSInvalidArgumentException);
    // The refused calls must leave the array as it was, so the count is still three.
    EXPECT_EQ(a->count(), 3u);
}

TEST(NSArray, RemovingTheLastReferenceWhileSearchingIsSafe) {
    Ref<NSMutableArray> a = NSMutableArray::array();
    // leak() hands the creation reference over to the raw pointer, so it has to be given up by
    // hand with release() once the array holds its own.
    NSObject* only = make<NSObject>().leak();
    a->addObject(only);
    only->release(); // the array holds the only reference
    // The argument is a borrowed pointer to the very element being removed. Dropping it frees the
    // object unless removeObject keeps it alive until its search has ended.
    a->removeObject(a->objectAtIndex(0));
    EXPECT_EQ(a->count(), 0u);
}

TEST(NSDictionary, KeepsInsertionOrderAndReplacesInPlace) {
    Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
    // The keys arrive as a literal, a std::string, an NSString and a string_view, and must share
    // one key space: "form" is stored through an NSString, then replaced and read through a
    // literal.
    d->setObject(S("blueColor"), "tColor");
    d->setObject(S(".4"), std::string("visibility"));
    d->setObject(S("bars"), S("form"));
    d->setObject(S("FALSE"), std::string_view("visualizer"));
    d->setObject(S("circles"), "form"); // replaces, keeps its place
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"tColor", "visibility", "form", "visualizer"}));
    EXPECT_EQ(d->objectForKey("form")->description(), "circles");
    EXPECT_EQ(d->count(), 4u);
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    d->setObject(nullptr, "visibility"); // storing null removes the key
    d->removeObjectForKey("tColor");
    // Removing an absent key changes nothing and raises nothing.
    d->removeObjectForKey("never there");
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"form", "visualizer"}));
    EXPECT_EQ(textsOf(d->allKeys()), (std::vector<std::string>{"form", "visualizer"}));
    EXPECT_EQ(textsOf(d->allValues()), (std::vector<std::string>{"circles", "FALSE"}));
    d->setObject(S("x"), "tColor"); // a removed key comes back at the end
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"form", "visualizer", "tColor"}));
}

TEST(NSDictionary, CopiesAreNewDictionariesWithTheSameEntries) {
    Ref<NSDictionary> defaults = make<NSDictionary>(std::initializer_list<NSDictionary::Pair>{
        {"tColor", S("blueColor")}, {"visibility", S(".4")}, {"form", S("bars")}});
    Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionaryWithDictionary(defaults);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), defaults.get());
    EXPECT_TRUE(copy->isEqual(defaults));
    EXPECT_EQ(keysOf(copy), keysOf(defaults));
    copy->setObject(S("lotus"), "form");
    EXPECT_EQ(defaults->objectForKey("form")->description(), "bars"); // the original is untouched
    EXPECT_FALSE(copy->isEqual(defaults));
    Ref<NSMutableDictionary> viaConstructor = make<NSMutableDictionary>(*defaults);
    EXPECT_TRUE(viaConstructor->isEqual(defaults));
    // cast gives null for the wrong class: the source of a mutable copy is still an immutable
    // dictionary itself.
    EXPECT_FALSE(cast<NSMutableDictionary>(Ref<NSObject>(defaults)));
    EXPECT_TRUE(copy->isKindOfClass(objc_getClass("NSDictionary")));
    EXPECT_EQ(defaults->description(),
              "{\n    tColor = blueColor;\n    visibility = .4;\n    form = bars;\n}");
}

// Keys fall into groups by i % 3: remainder 0 is removed, remainder 1 is replaced by its negative,
// remainder 2 is left alone. k0 is removed and then stored again, so it is the one multiple of 3
// that must be found.
TEST(NSDictionary, LargeDictionariesStayCorrectThroughRemovalsAndReplacements) {
    Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
    for (int i = 0; i < 200; ++i)
        d->setObject(NSNumber::numberWithInt(i), "k" + std::to_string(i));
    for (int i = 0; i < 200; i += 3)
        d->removeObjectForKey("k" + std::to_string(i));
    for (int i = 1; i < 200; i += 3)
        d->setObject(NSNumber::numberWithInt(-i), "k" + std::to_string(i));
    d->setObject(S("new"), "k0");
    int expectedCount = 0;
    for (int i = 0; i < 200; ++i) {
        id v = d->objectForKey("k" + std::to_string(i));
        if (i % 3 == 0 && i != 0) {
            EXPECT_EQ(v, nullptr) << i;
            continue;
        }
        ++expectedCount;
        ASSERT_NE(v, nullptr) << i;
        if (i == 0)
            EXPECT_EQ(v->description(), "new");
        else
            EXPECT_EQ(cast<NSNumber>(v)->intValue(), i % 3 == 1 ? -i : i);
    }
    // The expected count is 134: 200 keys, less the 67 multiples of 3, plus k0 restored.
    EXPECT_EQ(d->count(), static_cast<NSUInteger>(expectedCount));
    // k0 lost its first place when it was removed and returned at the end, while k1 was replaced
    // in place and so now leads.
    EXPECT_EQ(keysOf(d).back(), "k0");
    EXPECT_EQ(keysOf(d).front(), "k1");
}
