// Definition of a UI toolkit class that carries runtime-dispatched methods.
//
// Like RT_DEFINE_CLASS, but the methods that the toolkit sends by selector (layoutSubviews,
// hitTest:withEvent:, loadView, ...) are added to the class in the same step that registers it.
// So they exist whenever the class does, whatever the order in which static initialisers run, and
// a run-time subclass, a hook or a message send always finds them.
#pragma once

#include "platform/runtime/Runtime.h"

#include <stdexcept>
#include <string>

namespace ui::detail {

// Adds one method and insists that it took: a second method for the same selector on a native
// class is a fault of the toolkit itself.
inline void addNativeMethod(Class cls, const char* selector, const rt::TypedImp& imp,
                            const char* types) {
    if (!class_addMethod(cls, rt::sel(selector), imp, types))
        throw std::logic_error(std::string("the toolkit class ") + class_getName(cls) +
                               " already has a method " + selector);
}

} // namespace ui::detail

#define UI_DEFINE_CLASS_WITH_METHODS(Name, Super, addMethods)                                      \
    Class Name::nativeClass() {                                                                    \
        static Class cls = [] {                                                                    \
            Class c =                                                                              \
                ::rt::registerNativeClass(#Name, Super::nativeClass(), ::rt::factoryFor<Name>());  \
            addMethods(c);                                                                         \
            return c;                                                                              \
        }();                                                                                       \
        return cls;                                                                                \
    }                                                                                              \
    [[maybe_unused]] static const Class ui_registered_##Name = Name::nativeClass();
