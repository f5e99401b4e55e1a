// The root of every object of the platform, and the reference types that say who owns whom.
//
// Objects are reference counted with the phone's rules. `Ref<T>` is a strong reference: it keeps
// the object alive, and storing a new object into it releases the old one. `Weak<T>` observes an
// object without owning it and reads as null once the object is gone (delegates, data sources and
// gesture targets are weak). A raw `id` (NSObject*) is a borrowed reference, valid for the call it
// is passed to. All reference counting happens on the main thread, so the counts are plain
// integers.
//
// Every object knows its class (`isa`), which the runtime uses to find methods by selector; see
// Runtime.h. Objects are made with `make<T>(...)` (allocation and initialisation in one step) or, for
// classes registered at run time, with `class_createInstance`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class objc_class;
struct objc_selector;
using Class = objc_class*;
using SEL = const objc_selector*;

class NSObject;
using id = NSObject*;

namespace rt {
struct ObjectAccess;
// Shared between an object and its weak references; outlives the object while weak refs remain.
struct WeakControl {
    NSObject* object = nullptr;
    std::uint32_t weakCount = 0;
};
Class registerNativeClass(const char* name, Class superclass, NSObject* (*factory)());
} // namespace rt

class NSObject {
public:
    using Self = NSObject;
    static Class nativeClass();

    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    void retain() { ++refs_; }
    void release();
    [[nodiscard]] std::uint32_t retainCount() const { return refs_; }

    // The object's class: native for objects made with make<T>, the registered class otherwise.
    [[nodiscard]] Class getClass() const { return isa_; }
    [[nodiscard]] bool isKindOfClass(Class cls) const;
    [[nodiscard]] bool respondsToSelector(SEL sel) const;

    // What "%@" prints for this object.
    [[nodiscard]] virtual std::string description() const;
    // Value equality as the phone's isEqual: identity unless a class says otherwise.
    [[nodiscard]] virtual bool isEqual(const NSObject* other) const { return other == this; }

private:
    friend struct rt::ObjectAccess;
    friend class objc_class;

    std::uint32_t refs_ = 1;
    bool immortal_ = false;
    Class isa_ = nullptr;
    rt::WeakControl* weak_ = nullptr;
    std::vector<NSObject*> ivars_; // instance variables of run-time classes, strong
};

namespace rt {
// The runtime's private door into NSObject (class pointer, weak control, instance variables).
struct ObjectAccess {
    static void setClass(NSObject* o, Class c) { o->isa_ = c; }
    static void makeImmortal(NSObject* o) { o->immortal_ = true; }
    static WeakControl* weakControl(NSObject* o);
    static std::vector<NSObject*>& ivars(NSObject* o) { return o->ivars_; }
};
} // namespace rt

// A strong reference. Null is a valid value: see rt::send in Runtime.h for sending to one that may
// be empty.
template <class T> class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
    ~Ref() { reset(); }

    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_); // the old object is released when `o` goes
        return *this;
    }

    // Takes over a reference that is already counted (a freshly made object).
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    T* leak() { return std::exchange(p_, nullptr); }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }

    [[nodiscard]] T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// A weak reference: does not keep the object alive; reads as null after the object is freed.
template <class T> class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) { assign(p); }
    Weak(const Ref<T>& r) { assign(r.get()); }
    Weak(const Weak& o) { assign(o.get()); }
    Weak& operator=(const Weak& o) {
        if (this != &o) assign(o.get());
        return *this;
    }
    Weak& operator=(T* p) {
        assign(p);
        return *this;
    }
    ~Weak() { drop(); }

    [[nodiscard]] T* get() const { return ctl_ ? static_cast<T*>(ctl_->object) : nullptr; }
    [[nodiscard]] Ref<T> lock() const { return Ref<T>(get()); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    void assign(T* p) {
        drop();
        if (!p) return;
        ctl_ = rt::ObjectAccess::weakControl(p);
        ++ctl_->weakCount;
    }
    void drop() {
        if (!ctl_) return;
        if (--ctl_->weakCount == 0 && !ctl_->object) delete ctl_;
        ctl_ = nullptr;
    }
    rt::WeakControl* ctl_ = nullptr;
};

// Declares a native class of the platform: a C++ class that the runtime knows by name, so that
// `objc_getClass`, `isKindOfClass:` and run-time subclasses see it. Pair with RT_DEFINE_CLASS in
// the .cpp file.
#define RT_DECLARE_CLASS(Name)                                                                     \
public:                                                                                            \
    using Self = Name;                                                                             \
    static Class nativeClass();

#define RT_DEFINE_CLASS(Name, Super)                                                               \
    Class Name::nativeClass() {                                                                    \
        static Class cls = ::rt::registerNativeClass(#Name, Super::nativeClass(),                  \
                                                     ::rt::factoryFor<Name>());                    \
        return cls;                                                                                \
    }                                                                                              \
    [[maybe_unused]] static const Class rt_registered_##Name = Name::nativeClass();

namespace rt {
template <class T> NSObject* (*factoryFor())() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return []() -> NSObject* { return new T(); };
    else
        return nullptr;
}
} // namespace rt

// Allocates and initialises a native object: the phone's alloc + init in one step.
template <class T, class... Args> Ref<T> make(Args&&... args) {
    static_assert(std::is_same_v<typename T::Self, T>,
                  "a class made with make<T> must declare itself with RT_DECLARE_CLASS");
    T* p = new T(std::forward<Args>(args)...);
    rt::ObjectAccess::setClass(p, T::nativeClass());
    return Ref<T>::adopt(p);
}

// Checked downcast for objects that arrive as `id`: null when the object is not a T.
template <class T> T* cast(NSObject* o) { return dynamic_cast<T*>(o); }
template <class T, class U> Ref<T> cast(const Ref<U>& o) { return Ref<T>(dynamic_cast<T*>(o.get())); }
