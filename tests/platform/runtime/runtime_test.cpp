/*
 * Checks the Objective-C style runtime: class lookup, selectors, type encodings, message sends,
 * hooks, instance variables and reference counts. Tests that need classes build a small two-level
 * hierarchy, attach plain functions to it under an encoding string, and call them by selector
 * name. The sample functions return distinct numbers, so a result tells which implementation ran.
 * The hook tests share one global slot that holds the implementation the hook calls on to.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Substrate.h"

#include <gtest/gtest.h>

namespace {

// A host-like class hierarchy made at run time, as the simulated phone's apps make theirs.
struct Hierarchy {
    // The base is allocated as a member initialiser, so it exists before the constructor body adds
    // to it. Each class gets its instance variable between allocation and registration, and the
    // base is registered before the subclass is derived from it.
    Class base = objc_allocateClassPair(NSObject::nativeClass(), "TestBase");
    Class derived = nullptr;
    Hierarchy() {
        class_addIvar(base, "_child");
        objc_registerClassPair(base);
        derived = objc_allocateClassPair(base, "TestDerived");
        class_addIvar(derived, "_other");
        objc_registerClassPair(derived);
    }
};

int64_t baseValue(id, SEL) { return 1; }
int64_t derivedValue(id, SEL) { return 2; }
// A hook replacement is a plain function and can capture nothing, so the implementation it calls
// on to has to live in a global. It must be set before hookedValue runs, or the call goes through
// a null pointer.
int64_t (*previousValue)(id, SEL) = nullptr;
int64_t hookedValue(id self, SEL cmd) { return previousValue(self, cmd) + 100; }
int64_t classValue(id, SEL) { return 7; }
void takesInteger(id, SEL, int64_t) {}
Ref<NSObject> makesObject(id, SEL) { return make<NSObject>(); }
// The flag decides the sign, so one result shows that both arguments arrived: 2.5 with false gives
// -2.5.
double withPoint(id, SEL, double a, bool b) { return b ? a : -a; }

} // namespace

TEST(Runtime, ClassesAreFoundByNameAndMissingNamesGiveNull) {
    Hierarchy h;
    EXPECT_EQ(objc_getClass("TestBase"), h.base);
    EXPECT_EQ(class_getSuperclass(h.derived), h.base);
    EXPECT_EQ(objc_getClass("NSObject"), NSObject::nativeClass());
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    EXPECT_EQ(objc_getClass(nullptr), nullptr);
    // A name already in use gives null, not the existing class, so a caller can tell that it did
    // not make a new one.
    EXPECT_EQ(objc_allocateClassPair(NSObject::nativeClass(), "TestBase"), nullptr);
}

TEST(Runtime, SelectorsAreInterned) {
    // The same name gives the same selector, so selectors can be compared without looking at their
    // text.
    EXPECT_EQ(sel_registerName("checkPeak"), rt::sel("checkPeak"));
    EXPECT_NE(rt::sel("checkPeak"), rt::sel("checkPeak2"));
    EXPECT_STREQ(sel_getName(rt::sel("tableView:cellForRowAtIndexPath:")),
                 "tableView:cellForRowAtIndexPath:");
}

// An encoding is the result type, then "@:" for the receiver and the selector, then the arguments.
// So void with an object and a long reads "v@:@q", and a block is "@?" where a plain object is
// "@".
TEST(Runtime, EncodingsFollowTheCppSignature) {
    struct Case {
        std::string actual, expected;
    };
    const Case cases[] = {
        {rt::signatureEncoding<void>(), "v@:"},
        {rt::signatureEncoding<void, id>(), "v@:@"},
        {rt::signatureEncoding<void, id, long>(), "v@:@q"},
        {rt::signatureEncoding<int64_t, id, int64_t>(), "q@:@q"},
        {rt::signatureEncoding<Ref<NSObject>, id, id>(), "@@:@@"},
        {rt::signatureEncoding<bool, id, id>(), "B@:@@"},
        {rt::signatureEncoding<double, id, id>(), "d@:@@"},
        {rt::signatureEncoding<void, float, double, int, NSBlock*>(), "v@:fdi@?"},
        {rt::signatureEncoding<void, char, SEL, Class>(), "v@:c:#"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Runtime, MessagesFindInheritedMethodsAndClassMethods) {
    Hierarchy h;
    ASSERT_TRUE(class_addMethod(h.base, rt::sel("value"), rt::imp(baseValue), "q@:"));
    // A class method is an ordinary method on the class's own class, so it is added to what
    // object_getClass gives for the base, not to the base itself.
    ASSERT_TRUE(class_addMethod(object_getClass(h.base), rt::sel("classValue"),
                                rt::imp(classValue), "q@:"));
    Ref<NSObject> obj = class_createInstance(h.derived);
    ASSERT_TRUE(obj);
    // The subclass has no "value" of its own, so the lookup has to go up to the base, whose
    // function returns 1.
    EXPECT_EQ(msgSend<int64_t>(obj, "value"), 1);
    EXPECT_EQ(msgSend<int64_t>(h.derived, "classValue"), 7); // inherited class method
    EXPECT_TRUE(obj->isKindOfClass(h.base));
    EXPECT_FALSE(make<NSObject>()->isKindOfClass(h.base));
    EXPECT_TRUE(obj->respondsToSelector(rt::sel("value")));
    EXPECT_FALSE(obj->respondsToSelector(rt::sel("missing")));
}

TEST(Runtime, AddingAMethodTheClassHasLeavesItAndReportsFalse) {
    Hierarchy h;
    ASSERT_TRUE(class_addMethod(h.base, rt::sel("value"), rt::imp(baseValue), "q@:"));
    EXPECT_FALSE(class_addMethod(h.base, rt::sel("value"), rt::imp(derivedValue), "q@:"));
    // A subclass may add its own: it only inherited the method.
    EXPECT_TRUE(class_addMethod(h.derived, rt::sel("value"), rt::imp(derivedValue), "q@:"));
    // Still 1: the refused add above did not swap in the function that returns 2. The subclass's
    // own method answers 2 without changing the base.
    EXPECT_EQ(msgSend<int64_t>(class_createInstance(h.base), "value"), 1);
    EXPECT_EQ(msgSend<int64_t>(class_createInstance(h.derived), "value"), 2);
    // The stated encoding must be the implementation's.
    EXPECT_THROW(class_addMethod(h.base, rt::sel("other"), rt::imp(baseValue), "v@:"),
                 rt::MessageError);
}

// A null receiver has no class in which to look a method up, so the selector does not matter. The
// answer is the zero of the result type the caller names: 0, false, 0.0 or an empty reference.
TEST(Runtime, NullReceiverAnswersTheZeroValue) {
    id nothing = nullptr;
    EXPECT_EQ(msgSend<int64_t>(nothing, "value"), 0);
    EXPECT_FALSE(msgSend<bool>(nothing, "isRecording"));
    EXPECT_EQ(msgSend<double>(nothing, "x"), 0.0);
    EXPECT_FALSE(msgSend<Ref<NSObject>>(nothing, "view"));
    msgSend(nothing, "stop"); // nothing happens
}

TEST(Runtime, UnknownSelectorAndWrongTypesFailAtTheCallNamingBoth) {
    Hierarchy h;
    class_addMethod(h.base, rt::sel("takes:"), rt::imp(takesInteger), "v@:q");
    class_addMethod(h.base, rt::sel("object"), rt::imp(makesObject), "@@:");
    class_addMethod(h.base, rt::sel("point:flag:"), rt::imp(withPoint), "d@:dB");
    // The methods sit on the base but the receiver is a subclass instance. The error texts below
    // name TestDerived, so they report the receiver's class and not the one that holds the method.
    Ref<NSObject> obj = class_createInstance(h.derived);
    try {
        msgSend(obj, "nope:");
        // Reached only if the send did not throw. FAIL also returns from the test, so the checks
        // after the catch are not run.
        FAIL();
    } catch (const rt::MessageError& e) {
        EXPECT_STREQ(e.what(), "-[TestDerived nope:]: unrecognised selector");
    }
    try {
        // A plain 3 is an int and is encoded as "i". The send compares encodings and converts
        // nothing, so callers have to pass the exact width, as the int64_t call below does.
        msgSend(obj, "takes:", 3); // an int where the method takes a 64-bit integer
        FAIL();
    } catch (const rt::MessageError& e) {
        EXPECT_STREQ(e.what(), "-[TestDerived takes:]: the method's type encoding is \"v@:q\" "
                               "but the call passes \"v@:i\"");
    }
    EXPECT_NO_THROW(msgSend(obj, "takes:", int64_t{3}));
    EXPECT_THROW(msgSend<Ref<objc_class>>(obj, "object"), rt::MessageError); // wrong result class
    EXPECT_TRUE(msgSend<Ref<NSObject>>(obj, "object"));
    EXPECT_EQ(msgSend<double>(obj, "point:flag:", 2.5, false), -2.5);
    try {
        // The receiver is a class here, so the error text starts with "+" where an instance gives
        // "-".
        msgSend(h.base, "nope");
        FAIL();
    } catch (const rt::MessageError& e) {
        EXPECT_STREQ(e.what(), "+[TestBase nope]: unrecognised selector");
    }
}

TEST(Runtime, HookingHandsBackTheImplementationInForce) {
    Hierarchy h;
    class_addMethod(h.base, rt::sel("value"), rt::imp(baseValue), "q@:");
    // Inherited: the subclass gets a method of its own; the previous one is the superclass's.
    MSHookMessageEx(h.derived, rt::sel("value"), hookedValue, &previousValue);
    EXPECT_EQ(previousValue, &baseValue);
    // The hook calls the saved function and adds to its result: 1 + 100 = 101. The base still
    // answers 1, because the hook gave the subclass a method of its own.
    EXPECT_EQ(msgSend<int64_t>(class_createInstance(h.derived), "value"), 101);
    EXPECT_EQ(msgSend<int64_t>(class_createInstance(h.base), "value"), 1);
    // Own method: replaced in place.
    previousValue = nullptr;
    MSHookMessageEx(h.base, rt::sel("value"), hookedValue, &previousValue);
    EXPECT_EQ(previousValue, &baseValue);
    EXPECT_EQ(msgSend<int64_t>(class_createInstance(h.base), "value"), 101);
    // A null class installs nothing and leaves the slot as it was.
    int64_t (*untouched)(id, SEL) = nullptr;
    MSHookMessageEx(objc_getClass("Absent"), rt::sel("value"), hookedValue, &untouched);
    EXPECT_EQ(untouched, nullptr);
    // A replacement with another signature is refused.
    void (*wrongSlot)(id, SEL, int64_t) = nullptr;
    // The slot has the replacement's own type, so this compiles. The mismatch with the "q@:"
    // method can show only at run time, by comparing encodings.
    EXPECT_THROW(MSHookMessageEx(h.base, rt::sel("value"), takesInteger, &wrongSlot),
                 rt::MessageError);
}

TEST(Runtime, InstanceVariablesAreReadByName) {
    Hierarchy h;
    Ref<NSObject> obj = class_createInstance(h.derived);
    Ref<NSObject> child = make<NSObject>();
    // The variable is declared on the base but looked up through the subclass, so the lookup has
    // to include inherited variables.
    object_setIvar(obj, class_getInstanceVariable(h.derived, "_child"), child);
    EXPECT_EQ(child->retainCount(), 2u); // held strongly by the object
    Ivar iv = class_getInstanceVariable(object_getClass(obj), "_child");
    ASSERT_NE(iv, nullptr);
    // Reading by offset and reading by name must reach the same object; a variable that was not
    // set reads as null.
    EXPECT_EQ(rt::objectAtIvarOffset(obj, ivar_getOffset(iv)), child.get());
    EXPECT_EQ(rt::ivarNamed(obj, "_child"), child.get());
    EXPECT_EQ(rt::ivarNamed(obj, "_other"), nullptr);
    EXPECT_EQ(class_getInstanceVariable(h.derived, "_missing"), nullptr);
    EXPECT_EQ(rt::ivarNamed(nullptr, "_child"), nullptr);
    // Destroying the object releases what its variables hold, which brings the child from 2 back
    // to the test's own single reference.
    obj.reset();
    EXPECT_EQ(child->retainCount(), 1u);
}

TEST(Runtime, StrongAndWeakReferences) {
    Ref<NSObject> a = make<NSObject>();
    Weak<NSObject> w = a;
    Ref<NSObject> b = a;
    // Two strong references count as 2; the weak one adds nothing. Once the last strong reference
    // goes, the weak one reads as null.
    EXPECT_EQ(a->retainCount(), 2u);
    b = make<NSObject>(); // replacing releases the old object
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(w.get(), a.get());
    a.reset();
    EXPECT_EQ(w.get(), nullptr);
    Weak<NSObject> copy = w;
    EXPECT_FALSE(copy);
}

TEST(Runtime, SendToAnEmptyReferenceYieldsZero) {
    Ref<NSBlock> none;
    int calls = 0;
    Ref<NSBlock> some = make<NSBlock>([&] { ++calls; });
    // The call through the empty reference is skipped and the other one runs, so the counter ends
    // at 1.
    rt::send(none, &NSBlock::invoke);
    rt::send(some, &NSBlock::invoke);
    EXPECT_EQ(calls, 1);
    Ref<NSObject> empty;
    EXPECT_FALSE(rt::send(empty, &NSObject::respondsToSelector, rt::sel("x")));
}

TEST(Runtime, DisposedClassesFreeTheirNameForANewRegistration) {
    Class first = objc_allocateClassPair(NSObject::nativeClass(), "Respawned");
    class_addMethod(first, rt::sel("value"), rt::imp(baseValue), "q@:");
    objc_registerClassPair(first);
    objc_disposeClassPair(first);
    EXPECT_EQ(objc_getClass("Respawned"), nullptr);
    Class second = objc_allocateClassPair(NSObject::nativeClass(), "Respawned");
    ASSERT_NE(second, nullptr);
    objc_registerClassPair(second);
    // The second class shares only the name with the first: the method added to the disposed class
    // must not show up on it.
    EXPECT_FALSE(class_createInstance(second)->respondsToSelector(rt::sel("value")));
    objc_disposeClassPair(NSObject::nativeClass()); // native classes stay
    EXPECT_EQ(objc_getClass("NSObject"), NSObject::nativeClass());
}
