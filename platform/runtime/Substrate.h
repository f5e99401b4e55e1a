// The method-hooking framework's entry point, as the phone's hooking framework offers it.
//
// MSHookMessageEx makes instances of `cls` answer `sel` with `replacement` and hands back, through
// `result`, the implementation that was in force. When the class only inherits the method, it gets
// a method of its own (with the inherited encoding) and `result` receives the superclass's
// implementation, so calling through it performs the inherited behaviour. A null class, or a
// selector that the class does not answer at all, installs nothing and leaves `result` untouched.
#pragma once

#include "platform/runtime/Runtime.h"

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result);

// Typed form: the replacement's C++ signature must match the encoding of the method it replaces.
template <class R, class... P>
void MSHookMessageEx(Class cls, SEL sel, R (*replacement)(id, SEL, P...),
                     R (**result)(id, SEL, P...)) {
    rt::TypedImp typed = rt::imp(replacement);
    if (Method m = class_getInstanceMethod(cls, sel); m && m->types != typed.types)
        throw rt::MessageError(std::string("MSHookMessageEx -[") + class_getName(cls) + " " +
                               sel_getName(sel) + "]: the method's type encoding is \"" + m->types +
                               "\" but the replacement's is \"" + typed.types + "\"");
    MSHookMessageEx(cls, sel, typed.imp, reinterpret_cast<IMP*>(result));
}
