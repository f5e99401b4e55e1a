/*
 * Registers the springboard's host classes with the Objective-C runtime, makes their objects and
 * takes the classes down again. One table gives each class its superclass, ivars and method
 * installer, and one process-wide registry holds the registered classes and weak references to the
 * objects made. registerHostClasses has to run before makeHostObject, and the objects should be
 * gone before disposeHostClasses, since a class with a living object stays registered.
 * liveHostObjects reads the weak list for disposal and for hostIvarNameOf.
 */
#include "device/springboard/HostClasses.h"

#include "device/springboard/HostMethods.h"

#include <stdexcept>

namespace springboard {

namespace {

struct HostClassSpec {
    const char* name;
    // A function, so the native class is asked for at registration and not when the table is
    // built.
    Class (*superclass)();
    std::vector<const char*> ivars;
    void (*addMethods)(Class);
};

// Superclasses come before their subclasses: registration walks this forwards, disposal backwards.
const std::vector<HostClassSpec>& specs() {
    static const std::vector<HostClassSpec> table = {
        {kLockScreenViewControllerClass,
         &UIViewController::nativeClass,
         {},
         addLockScreenViewControllerMethods},
        {kLockScreenViewClass,
         &UIView::nativeClass,
         {"_foregroundView", "_foregroundLockView", "_mediaControlsContainerView", "_scrollView",
          "_cameraGrabberView"},
         addLockScreenViewMethods},
        {kNotificationCellClass, &UIView::nativeClass, {}, addNotificationCellMethods},
        {kNowPlayingControllerClass, &NSObject::nativeClass, {}, addNowPlayingControllerMethods},
        {kBacklightControllerClass, &NSObject::nativeClass, {}, addBacklightControllerMethods},
        {kCameraControllerClass,
         &NSObject::nativeClass,
         {"_cameraContainerView", "_cameraPreviewView"},
         addCameraControllerMethods},
        {kHintManagerClass,
         &NSObject::nativeClass,
         {"_tapGesture", "_panGesture"},
         addHintManagerMethods},
        {kBounceAnimatorClass, &NSObject::nativeClass, {}, addBounceAnimatorMethods},
        {kCameraGrabberViewClass, &UIView::nativeClass, {}, addCameraGrabberViewMethods},
    };
    return table;
}

// Process-wide, like the class registry the classes live in.
struct Registry {
    std::vector<Class> classes; // registered, in the order of specs()
    std::vector<Weak<NSObject>> made;
};
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

const HostClassSpec* specOf(Class cls) {
    for (const HostClassSpec& s : specs())
        if (cls && cls->name() == s.name) return &s;
    return nullptr;
}

} // namespace

// class_addMethod refuses a method that the class itself already has; overriding an inherited one
// works. A refusal means that one selector was added twice, a programming error, hence the
// exception.
void addHostMethod(Class cls, const char* selector, const rt::TypedImp& imp, const char* types) {
    if (!class_addMethod(cls, rt::sel(selector), imp, types))
        throw std::logic_error(std::string("the host class ") + class_getName(cls) +
                               " already has a method " + selector);
}

foundation::Status registerHostClasses() {
    Registry& r = registry();
    if (!r.classes.empty()) return foundation::Error{"the host classes are already registered"};
    // All names are checked before the first class is made, so a clash leaves nothing registered.
    for (const HostClassSpec& s : specs())
        if (objc_getClass(s.name))
            return foundation::Error{std::string("cannot register the host class ") + s.name +
                                     ": a class of that name exists"};
    for (const HostClassSpec& s : specs()) {
        Class cls = objc_allocateClassPair(s.superclass(), s.name);
        // The runtime takes new ivars only between allocating and registering a class.
        for (const char* ivar : s.ivars)
            class_addIvar(cls, ivar);
        if (s.addMethods) s.addMethods(cls);
        objc_registerClassPair(cls);
        r.classes.push_back(cls);
    }
    return {};
}

foundation::Status disposeHostClasses() {
    Registry& r = registry();
    const std::vector<id> alive = liveHostObjects();
    foundation::Status status;
    std::vector<Class> kept;
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it) {
        id survivor = nullptr;
        // isKindOfClass also matches objects of subclasses, so a superclass stays as long as one
        // of those lives.
        for (id o : alive)
            if (o->isKindOfClass(*it)) survivor = o;
        if (survivor) {
            status.add(foundation::Error{std::string("a ") + class_getName(*it) + " (" +
                                         survivor->description() +
                                         ") outlived the host; its class stays registered"});
            kept.push_back(*it);
            continue;
        }
        objc_disposeClassPair(*it);
    }
    // Emptied even when a class was kept: hostClassesRegistered then says false, but the next
    // registerHostClasses fails on the kept class's name.
    r.classes.clear();
    std::erase_if(r.made, [](const Weak<NSObject>& w) { return !w; });
    if (!kept.empty()) r.made.clear(); // a later boot cannot register them; nothing to track
    return status;
}

bool hostClassesRegistered() {
    return !registry().classes.empty();
}

Ref<NSObject> makeHostObject(const char* className) {
    Registry& r = registry();
    Class cls = objc_getClass(className);
    // The last test covers a class kept by disposeHostClasses: its name is still found, but the
    // host is gone.
    if (!cls || !specOf(cls) || r.classes.empty())
        throw std::logic_error(std::string("no host class ") + className + " is registered");
    Ref<NSObject> obj = class_createInstance(cls);
    // Entries of dead objects are dropped here, so the list does not grow with each object ever
    // made.
    std::erase_if(r.made, [](const Weak<NSObject>& w) { return !w; });
    r.made.emplace_back(obj.get());
    return obj;
}

// The pointers are not owned: use them before anything can release the objects.
std::vector<id> liveHostObjects() {
    std::vector<id> out;
    for (const Weak<NSObject>& w : registry().made)
        if (NSObject* o = w.get()) out.push_back(o);
    return out;
}

std::string hostIvarNameOf(const UIView* view) {
    // Without this, null could match an ivar that is not set.
    if (!view) return "";
    for (id o : liveHostObjects())
        if (const HostClassSpec* s = specOf(object_getClass(o)))
            for (const char* ivar : s->ivars)
                if (rt::ivarNamed(o, ivar) == view) return ivar;
    return "";
}

} // namespace springboard
