/*
 * Swaps the implementation of the class's own method in place; for an inherited method it adds an
 * own one, so the superclass and its other subclasses keep theirs.
 */
#include "platform/runtime/Substrate.h"

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result) {
    if (!cls || !sel || !replacement) return;
    if (Method own = cls->ownMethod(sel)) {
        IMP previous = method_setImplementation(own, replacement);
        if (result) *result = previous;
        return;
    }
    Method inherited = cls->lookup(sel);
    if (!inherited) return;
    IMP previous = inherited->imp;
    class_addMethod(cls, sel, replacement, inherited->types.c_str());
    if (result) *result = previous;
}
