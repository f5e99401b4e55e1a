#include "platform/runtime/Runtime.h"

#include <memory>

RT_DEFINE_CLASS(NSBlock, NSObject)

namespace rt {

// Hashes a name however it is held, so that looking one up makes no string of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

// The one registry of classes and selectors of the process. Held by pointers that are never
// freed: classes and selectors live as long as the process, as on the phone.
struct ClassTable {
    std::unordered_map<std::string, Class> classes;
    std::unordered_map<std::string, std::unique_ptr<objc_selector>, NameHash, std::equal_to<>>
        selectors;
    // Raised when a class is made or disposed of or a method is added, the events that can change
    // what a lookup finds.
    std::uint64_t generation = 0;

    static ClassTable& get() {
        // Created on first use, so it is ready for the static initialisers that register native
        // classes, whatever order they run in.
        static ClassTable* table = new ClassTable;
        return *table;
    }

    static objc_class* newClass(const std::string& name, Class super, bool meta) {
        auto* c = new objc_class;
        // Class objects are NSObjects as well; release must not delete them, and dispose does so
        // directly.
        ObjectAccess::makeImmortal(c);
        c->name_ = name;
        c->super_ = super;
        c->isMeta_ = meta;
        return c;
    }

    // A class and its metaclass. The root's metaclass inherits from the root class itself, so
    // class objects answer the root's instance methods, as on the phone.
    static Class allocate(Class super, const char* name) {
        auto& t = get();
        if (!name || t.classes.count(name)) return nullptr;
        objc_class* cls = newClass(name, super, false);
        objc_class* meta = newClass(name, nullptr, true);
        // For a class B directly under NSObject, a message to B itself searches B's metaclass,
        // then NSObject's metaclass, then NSObject.
        meta->super_ = super ? super->getClass() : cls;
        ObjectAccess::setClass(cls, meta);
        Class rootMeta = meta;
        // The last step of the walk leaves the root's metaclass, which is the class of every
        // metaclass, its own included.
        for (Class c = super; c; c = c->superclass()) rootMeta = c->getClass();
        ObjectAccess::setClass(meta, rootMeta);
        if (super) {
            // Slots continue after the inherited ones: a superclass with base 2 and 3 variables of
            // its own gives base 5.
            cls->ivarBase_ = super->ivarBase_ + super->ivars_.size();
            // Inherited so that instances of a run-time class are built as the C++ type of its
            // nearest native ancestor.
            cls->factory_ = super->factory_;
        }
        t.classes.emplace(name, cls);
        ++t.generation;
        return cls;
    }

    static void addMethod(Class cls, SEL sel, IMP imp, std::string types) {
        auto m = std::make_unique<objc_method>(objc_method{sel, imp, std::move(types)});
        // byName_ borrows the record that methods_ owns; the record stays in place when the vector
        // grows.
        cls->byName_[sel] = m.get();
        cls->methods_.push_back(std::move(m));
        ++get().generation;
    }

    static void dispose(Class cls) {
        auto& t = get();
        auto it = t.classes.find(cls->name_);
        if (it == t.classes.end() || it->second != cls) return;
        t.classes.erase(it);
        ++t.generation;
        // The metaclass is reached through the class, so it has to go first.
        delete cls->getClass(); // the metaclass
        delete cls;
    }

    static void setFactory(Class cls, NSObject* (*factory)()) { cls->factory_ = factory; }
    static void markRegistered(Class cls) { cls->registered_ = true; }
    static bool isRegistered(Class cls) { return cls->registered_; }
    static bool isNative(Class cls) { return cls->native_; }
    static void markNative(Class cls) { cls->native_ = true; }

    static bool addIvar(Class cls, const char* name, const char* types) {
        // Inherited variables count too, so a subclass cannot reuse a name from above.
        if (class_getInstanceVariable(cls, name)) return false;
        auto iv = std::make_unique<objc_ivar>();
        iv->name = name;
        iv->types = types ? types : "@";
        // With base 5 and one variable already added, the next gets slot 6.
        iv->index = cls->ivarBase_ + cls->ivars_.size();
        cls->ivars_.push_back(std::move(iv));
        return true;
    }

    static Ivar findIvar(Class cls, const char* name) {
        for (Class c = cls; c; c = c->superclass())
            for (auto& iv : c->ivars_)
                if (iv->name == name) return iv.get();
        return nullptr;
    }

    static std::size_t ivarCount(Class cls) { return cls->ivarBase_ + cls->ivars_.size(); }
    static NSObject* (*factory(Class cls))() { return cls->factory_; }
};

Class registerNativeClass(const char* name, Class superclass, NSObject* (*factory)()) {
    auto& t = ClassTable::get();
    // Registering a name again returns the existing class, so allocate below does not meet a
    // duplicate and return null.
    if (auto it = t.classes.find(name); it != t.classes.end()) return it->second;
    Class cls = ClassTable::allocate(superclass, name);
    ClassTable::markNative(cls);
    // Replaces the inherited factory even with null, as for an abstract class;
    // class_createInstance then returns null instead of building the superclass's type.
    ClassTable::setFactory(cls, factory);
    ClassTable::markRegistered(cls);
    return cls;
}

SEL sel(std::string_view name) {
    auto& sels = ClassTable::get().selectors;
    auto it = sels.find(name); // a selector the process knows costs no allocation
    if (it != sels.end()) return it->second.get();
    auto s = std::make_unique<objc_selector>(objc_selector{std::string(name)});
    SEL result = s.get();
    sels.emplace(std::string(name), std::move(s));
    return result;
}

std::string receiverName(id receiver) {
    if (!receiver) return "nil";
    // The leading "+" tells bracket that the receiver is a class: "+Foo" becomes "+[Foo name]", an
    // instance's "Foo" becomes "-[Foo name]".
    if (auto* cls = dynamic_cast<objc_class*>(receiver); cls && !cls->isMetaClass())
        return "+" + cls->name();
    Class c = receiver->getClass();
    return c ? c->name() : "?";
}

static std::string bracket(id receiver, SEL sel) {
    std::string who = receiverName(receiver);
    char kind = '-';
    if (!who.empty() && who[0] == '+') {
        kind = '+';
        who.erase(0, 1);
    }
    return std::string(1, kind) + "[" + who + " " + sel_getName(sel) + "]";
}

void unrecognised(id receiver, SEL sel) {
    throw MessageError(bracket(receiver, sel) + ": unrecognised selector");
}

void mismatch(id receiver, SEL sel, const std::string& methodTypes, const std::string& callTypes) {
    throw MessageError(bracket(receiver, sel) + ": the method's type encoding is \"" +
                       methodTypes + "\" but the call passes \"" + callTypes + "\"");
}

Method findMethod(id receiver, SEL sel) {
    // For a class object, getClass is the metaclass, so the same lookup finds class methods.
    Class c = receiver ? receiver->getClass() : nullptr;
    return c ? c->lookup(sel) : nullptr;
}

std::uint64_t generation() { return ClassTable::get().generation; }

id objectAtIvarOffset(id obj, std::ptrdiff_t offset) {
    if (!obj || offset < 0) return nullptr;
    auto& slots = ObjectAccess::ivars(obj);
    // Undoes ivar_getOffset: with 8-byte pointers, offset 16 is slot 2. A slot past the end reads
    // as null.
    auto index = static_cast<std::size_t>(offset) / sizeof(id);
    return index < slots.size() ? slots[index] : nullptr;
}

id ivarNamed(id obj, const char* name) {
    Ivar iv = class_getInstanceVariable(object_getClass(obj), name);
    return iv ? objectAtIvarOffset(obj, ivar_getOffset(iv)) : nullptr;
}

} // namespace rt

Method objc_class::ownMethod(SEL sel) const {
    auto it = byName_.find(sel);
    return it == byName_.end() ? nullptr : it->second;
}

Method objc_class::lookup(SEL sel) const {
    // The nearest class wins, which is how a subclass overrides a method.
    for (const objc_class* c = this; c; c = c->super_)
        if (Method m = c->ownMethod(sel)) return m;
    return nullptr;
}

SEL sel_registerName(const char* name) { return name ? rt::sel(name) : nullptr; }
const char* sel_getName(SEL sel) { return sel ? sel->name.c_str() : "<null selector>"; }

Class objc_getClass(const char* name) {
    if (!name) return nullptr;
    auto& t = rt::ClassTable::get();
    auto it = t.classes.find(name);
    // A class allocated but not yet registered is reported as missing.
    return it == t.classes.end() || !rt::ClassTable::isRegistered(it->second) ? nullptr : it->second;
}

Class objc_getMetaClass(const char* name) {
    Class c = objc_getClass(name);
    return c ? c->getClass() : nullptr;
}

Class object_getClass(id obj) { return obj ? obj->getClass() : nullptr; }
const char* class_getName(Class cls) { return cls ? cls->name().c_str() : "nil"; }
Class class_getSuperclass(Class cls) { return cls ? cls->superclass() : nullptr; }
bool class_isMetaClass(Class cls) { return cls && cls->isMetaClass(); }
Method class_getInstanceMethod(Class cls, SEL sel) { return cls ? cls->lookup(sel) : nullptr; }
Method class_getClassMethod(Class cls, SEL sel) {
    return cls ? class_getInstanceMethod(cls->getClass(), sel) : nullptr;
}
bool class_respondsToSelector(Class cls, SEL sel) { return class_getInstanceMethod(cls, sel); }
IMP method_getImplementation(Method m) { return m ? m->imp : nullptr; }
const char* method_getTypeEncoding(Method m) { return m ? m->types.c_str() : nullptr; }

IMP method_setImplementation(Method m, IMP imp) {
    if (!m) return nullptr;
    IMP old = m->imp;
    // Changed in place, so Method pointers already handed out see the new implementation. The old
    // one is returned for a caller that wants to call on to it.
    m->imp = imp;
    return old;
}

bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types) {
    // Only the class's own methods block the addition; an inherited one is overridden.
    if (!cls || !sel || !imp || cls->ownMethod(sel)) return false;
    rt::ClassTable::addMethod(cls, sel, imp, types ? types : "");
    return true;
}

bool class_addMethod(Class cls, SEL sel, const rt::TypedImp& imp, const char* types) {
    // Null `types` skips the check and takes the encoding from the implementation.
    if (types && imp.types != types)
        throw rt::MessageError(std::string("class_addMethod ") + sel_getName(sel) +
                               ": the given type encoding \"" + types +
                               "\" is not the implementation's \"" + imp.types + "\"");
    return class_addMethod(cls, sel, imp.imp, types ? types : imp.types.c_str());
}

IMP class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types) {
    if (!cls || !sel) return nullptr;
    // An existing method keeps its encoding and `types` is ignored. If the method is only
    // inherited, a new one is added to this class, the ancestor stays as it was, and the result is
    // null.
    if (Method m = cls->ownMethod(sel)) return method_setImplementation(m, imp);
    class_addMethod(cls, sel, imp, types);
    return nullptr;
}

Class objc_allocateClassPair(Class superclass, const char* name, std::size_t) {
    return rt::ClassTable::allocate(superclass, name);
}

void objc_registerClassPair(Class cls) {
    if (cls) rt::ClassTable::markRegistered(cls);
}

void objc_disposeClassPair(Class cls) {
    // Native classes stay because their nativeClass functions keep the pointer in a static.
    if (!cls || cls->isMetaClass() || rt::ClassTable::isNative(cls)) return;
    rt::ClassTable::dispose(cls);
}

bool class_addIvar(Class cls, const char* name, std::size_t, std::uint8_t, const char* types) {
    // The size and alignment arguments are unused, since each variable takes one object slot.
    if (!cls || !name || rt::ClassTable::isRegistered(cls)) return false;
    return rt::ClassTable::addIvar(cls, name, types);
}

Ivar class_getInstanceVariable(Class cls, const char* name) {
    return cls && name ? rt::ClassTable::findIvar(cls, name) : nullptr;
}
const char* ivar_getName(Ivar ivar) { return ivar ? ivar->name.c_str() : nullptr; }
std::ptrdiff_t ivar_getOffset(Ivar ivar) {
    return ivar ? static_cast<std::ptrdiff_t>(ivar->index * sizeof(id)) : 0;
}

id object_getIvar(id obj, Ivar ivar) {
    return ivar ? rt::objectAtIvarOffset(obj, ivar_getOffset(ivar)) : nullptr;
}

void object_setIvar(id obj, Ivar ivar, id value) {
    if (!obj || !ivar) return;
    auto& slots = rt::ObjectAccess::ivars(obj);
    if (ivar->index >= slots.size()) return; // a variable of another class
    // Retained before the old value is released: storing the same object again could otherwise
    // free it when the slot held its last reference.
    if (value) value->retain();
    if (NSObject* old = std::exchange(slots[ivar->index], value)) old->release();
}

Ref<NSObject> class_createInstance(Class cls) {
    if (!cls || cls->isMetaClass()) return nullptr;
    auto factory = rt::ClassTable::factory(cls);
    if (!factory) return nullptr;
    NSObject* obj = factory();
    // Replaces the null class the factory leaves, so lookups start at the run-time class.
    rt::ObjectAccess::setClass(obj, cls);
    // Makes room for inherited and own variables, all null at first.
    rt::ObjectAccess::ivars(obj).resize(rt::ClassTable::ivarCount(cls), nullptr);
    // A new object already counts one reference, which adopt takes over without a further retain.
    return Ref<NSObject>::adopt(obj);
}
