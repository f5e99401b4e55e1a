/*
 * Implements object lifetime, class tests and the control block behind weak references. The last
 * release first makes the weak references read null, then deletes the object, whose destructor
 * gives up its instance variables.
 */
#include "platform/runtime/Object.h"

#include "platform/runtime/Runtime.h"

#include <cstdio>

// The root class has no superclass, so it is registered by hand rather than with RT_DEFINE_CLASS.
Class NSObject::nativeClass() {
    static Class cls = rt::registerNativeClass("NSObject", nullptr, rt::factoryFor<NSObject>());
    return cls;
}
[[maybe_unused]] static const Class rt_registered_NSObject = NSObject::nativeClass();

NSObject::~NSObject() {
    for (NSObject* v : ivars_)
        if (v) v->release();
}

void NSObject::release() {
    if (immortal_) return;
    if (--refs_ != 0) return;
    // With two Weak references left, the block is only cleared and the last of them deletes it;
    // with none left it is deleted here.
    if (weak_) {
        weak_->object = nullptr;
        if (weak_->weakCount == 0) delete weak_;
        weak_ = nullptr;
    }
    delete this;
}

bool NSObject::isKindOfClass(Class cls) const {
    for (Class c = isa_; c; c = c->superclass())
        if (c == cls) return true;
    return false;
}

bool NSObject::respondsToSelector(SEL sel) const { return isa_ && isa_->lookup(sel) != nullptr; }

std::string NSObject::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, ": %p>", static_cast<const void*>(this));
    return "<" + (isa_ ? isa_->name() : std::string("?")) + buf;
}

rt::WeakControl* rt::ObjectAccess::weakControl(NSObject* o) {
    // The count starts at 0 because Weak::assign adds itself.
    if (!o->weak_) o->weak_ = new WeakControl{o, 0};
    return o->weak_;
}
