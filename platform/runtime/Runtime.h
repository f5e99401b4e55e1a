// The object runtime: classes by name, interned selectors, methods with type encodings, instance
// variables by name, and the message send.
//
// A class is itself an object (`objc_class` derives from NSObject) whose class is its metaclass, so
// class methods are instance methods of the metaclass, exactly as on the phone. Native platform
// classes (RT_DEFINE_CLASS) and classes made at run time (`objc_allocateClassPair`) live in one
// registry. Methods are plain C++ functions `R f(id self, SEL _cmd, A...)` with canonical parameter
// types (Encoding.h); `rt::imp(f)` packs one with its derived encoding.
//
// `msgSend<R>(receiver, sel, args...)` finds the method along the superclass chain, checks that the
// call's encoding equals the method's and calls it. A null receiver does nothing and answers the
// zero value. An unknown selector or an encoding mismatch throws rt::MessageError naming the class,
// the selector and (for a mismatch) both encodings: a fault of the caller, reported at the call.
#pragma once

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using IMP = void (*)();

namespace rt {
struct ClassTable;
}

struct objc_selector {
    std::string name;
};

struct objc_method {
    SEL name;
    IMP imp;
    std::string types;
};
using Method = objc_method*;

struct objc_ivar {
    std::string name;
    std::string types;
    std::size_t index; // slot among the object's instance variables
};
using Ivar = const objc_ivar*;

class objc_class final : public NSObject {
public:
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] Class superclass() const { return super_; }
    [[nodiscard]] bool isMetaClass() const { return isMeta_; }
    std::string description() const override { return name_; }

    // The method the class itself holds for `sel`, not looking at superclasses.
    [[nodiscard]] Method ownMethod(SEL sel) const;
    // The method in force for `sel`: the class's own, else the nearest superclass's.
    [[nodiscard]] Method lookup(SEL sel) const;

private:
    friend struct rt::ClassTable;
    std::string name_;
    Class super_ = nullptr;
    bool isMeta_ = false;
    bool registered_ = false;
    bool native_ = false;
    NSObject* (*factory_)() = nullptr;
    std::vector<std::unique_ptr<objc_method>> methods_; // in order of addition
    std::unordered_map<SEL, Method> byName_;
    std::vector<std::unique_ptr<objc_ivar>> ivars_;
    std::size_t ivarBase_ = 0; // instance variables declared by superclasses
};

namespace rt {

struct MessageError : std::logic_error {
    using std::logic_error::logic_error;
};

// An implementation together with the encoding derived from its C++ signature.
struct TypedImp {
    IMP imp;
    std::string types;
};

template <class R, class... P> TypedImp imp(R (*fn)(id, SEL, P...)) {
    static_assert(std::is_same_v<R, CanonResult<R>>,
                  "a method returns void, a number, a struct or Ref<NSObject>");
    static_assert((std::is_same_v<P, Canon<P>> && ...),
                  "method parameters use canonical types: id for objects, NSBlock* for blocks, "
                  "int64_t for NSInteger");
    return {reinterpret_cast<IMP>(fn), signatureEncoding<R, P...>()};
}

// Interns a selector by name: the same name always gives the same SEL.
SEL sel(std::string_view name);

[[noreturn]] void unrecognised(id receiver, SEL sel);
[[noreturn]] void mismatch(id receiver, SEL sel, const std::string& methodTypes,
                           const std::string& callTypes);
// The class name as messages print it: "SBLockScreenView" or "+CVResources" for a class object.
std::string receiverName(id receiver);

// Called by rt::send with a missing method and by respondsToSelector:.
Method findMethod(id receiver, SEL sel);

// A hook for tests and the device: every run-time class and method change bumps it.
std::uint64_t generation();

} // namespace rt

// The phone's runtime functions.
SEL sel_registerName(const char* name);
const char* sel_getName(SEL sel);
Class objc_getClass(const char* name); // null when no class has that name
Class objc_getMetaClass(const char* name);
Class object_getClass(id obj);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
bool class_isMetaClass(Class cls);
Method class_getInstanceMethod(Class cls, SEL sel);
Method class_getClassMethod(Class cls, SEL sel);
bool class_respondsToSelector(Class cls, SEL sel);
IMP method_getImplementation(Method m);
const char* method_getTypeEncoding(Method m);
IMP method_setImplementation(Method m, IMP imp);
// Adds a method unless the class itself already has one for `sel` (then: false, no change).
bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types);
// Same, but first checks that `types` is the encoding of the implementation's C++ signature.
bool class_addMethod(Class cls, SEL sel, const rt::TypedImp& imp, const char* types);
IMP class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types);

// Classes made at run time (the host's classes). Instance variables are object references.
Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extraBytes = 0);
void objc_registerClassPair(Class cls);
// Removes a class made at run time (and its metaclass) from the registry and frees it, so the name
// can be registered again. The caller guarantees that no instance of it or of a subclass is left:
// the simulated device uses this when the host restarts. Native classes cannot be disposed.
void objc_disposeClassPair(Class cls);
bool class_addIvar(Class cls, const char* name, std::size_t size = sizeof(id),
                   std::uint8_t alignment = 3, const char* types = "@");
Ivar class_getInstanceVariable(Class cls, const char* name);
const char* ivar_getName(Ivar ivar);
// Offset of the variable among the object's instance-variable slots (slot index × pointer size).
std::ptrdiff_t ivar_getOffset(Ivar ivar);
id object_getIvar(id obj, Ivar ivar);
void object_setIvar(id obj, Ivar ivar, id value); // the object holds the value strongly
// An object of the class, made by its nearest native ancestor; null for a missing class.
Ref<NSObject> class_createInstance(Class cls);

namespace rt {
// The reference stored at an instance-variable offset, as ivar_getOffset gave it.
id objectAtIvarOffset(id obj, std::ptrdiff_t offset);
// Reads an instance variable by name: class, variable, offset, then the stored reference.
id ivarNamed(id obj, const char* name);
} // namespace rt

// The message send. See the header comment.
template <class R = void, class... A> R msgSend(id receiver, SEL sel, A&&... args) {
    using CR = rt::CanonResult<R>;
    if (!receiver) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    Method m = rt::findMethod(receiver, sel);
    if (!m) rt::unrecognised(receiver, sel);
    const std::string& callTypes = rt::signatureEncoding<R, A...>();
    if (m->types != callTypes) rt::mismatch(receiver, sel, m->types, callTypes);
    using Fn = CR (*)(id, SEL, rt::Canon<A>...);
    auto fn = reinterpret_cast<Fn>(m->imp);
    if constexpr (std::is_void_v<R>) {
        fn(receiver, sel, static_cast<rt::Canon<A>>(args)...);
    } else if constexpr (rt::IsRef<R>::value) {
        Ref<NSObject> r = fn(receiver, sel, static_cast<rt::Canon<A>>(args)...);
        using T = typename rt::IsRef<R>::element;
        if (r && !dynamic_cast<T*>(r.get()))
            throw rt::MessageError(rt::receiverName(receiver) + " " + sel_getName(sel) +
                                   ": result is a " + rt::receiverName(r.get()) +
                                   ", not the class the caller expects");
        return Ref<T>(static_cast<T*>(r.get()));
    } else {
        return static_cast<R>(fn(receiver, sel, static_cast<rt::Canon<A>>(args)...));
    }
}

template <class R = void, class... A> R msgSend(id receiver, const char* selName, A&&... args) {
    return msgSend<R>(receiver, rt::sel(selName), std::forward<A>(args)...);
}

namespace rt {
template <class T> T* pointerOf(T* p) { return p; }
template <class T> T* pointerOf(const Ref<T>& r) { return r.get(); }
template <class T> T* pointerOf(const Weak<T>& w) { return w.get(); }

// Sends a C++ member call to a reference that may be empty (a raw pointer, Ref or Weak): nothing
// happens and the zero value comes back when it is. This is the one way the add-on talks to
// optional objects. Despite its name it is a direct C++ call of the member function, not a
// message dispatched through the runtime: no selector is looked up and no hook sees it (a call
// that the host's hooks must see goes through msgSend).
template <class P, class T, class R, class... FA, class... A>
R send(const P& ref, R (T::*fn)(FA...), A&&... args) {
    T* obj = pointerOf(ref);
    if (!obj) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return (obj->*fn)(std::forward<A>(args)...);
}
template <class P, class T, class R, class... FA, class... A>
R send(const P& ref, R (T::*fn)(FA...) const, A&&... args) {
    const T* obj = pointerOf(ref);
    if (!obj) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return (obj->*fn)(std::forward<A>(args)...);
}
} // namespace rt

// A block: a piece of code passed as an object (completion handlers).
class NSBlock : public NSObject {
    RT_DECLARE_CLASS(NSBlock)
public:
    NSBlock() = default;
    explicit NSBlock(std::function<void()> body) : body_(std::move(body)) {}
    void invoke() const {
        if (body_) body_();
    }

private:
    std::function<void()> body_;
};
