/*
 * Decides whether a call by selector may be sent, by looking the method up on the receiver and
 * checking its encoding, and reports refusals once through reportOnce.
 */
#include "platform/ui/DelegateCall.h"

#include "platform/ui/TargetAction.h"

#include <string>

namespace ui {

bool canSend(id receiver, SEL selector, const char* types, Need need, const char* who) {
    // A null receiver or selector gives a silent false, even when the need is Required.
    if (!receiver || !selector) return false;
    Method m = rt::findMethod(receiver, selector);
    const std::string call =
        std::string("-[") + rt::receiverName(receiver) + " " + sel_getName(selector) + "]";
    if (!m) {
        if (need == Need::Required)
            reportOnce(receiver, selector,
                       std::string(who) + ": " + call + " is not implemented; the call is skipped");
        return false;
    }
    if (m->types != types) {
        reportOnce(receiver, selector,
                   std::string(who) + ": " + call + " has the type encoding \"" + m->types +
                       "\" instead of \"" + types + "\"; the call is skipped");
        return false;
    }
    return true;
}

} // namespace ui
