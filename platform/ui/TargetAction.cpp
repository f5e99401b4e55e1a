/*
 * Looks up a selector on a receiver the toolkit does not know and compares the method's type
 * encoding with the shapes it can call before sending anything. An unusable receiver gives a false
 * or default result instead of a call, and goes through one shared record of what has been
 * reported.
 */
#include "platform/ui/TargetAction.h"

#include "platform/foundation/SystemLog.h"

#include <set>
#include <utility>

namespace ui {

void reportOnce(id receiver, SEL sel, const std::string& line) {
    static auto* reported = new std::set<std::pair<Class, SEL>>; // for the life of the process
    // The key is the class and selector, not the text, so two instances of one class share an
    // entry, and a later line for the same pair is dropped even if its wording differs.
    if (reported->emplace(object_getClass(receiver), sel).second)
        foundation::SystemLog::shared().write(line);
}

namespace {
std::string bracket(id receiver, SEL sel) {
    return std::string("-[") + rt::receiverName(receiver) + " " + sel_getName(sel) + "]";
}
} // namespace

bool sendAction(id target, SEL action, id sender, id event, const char* who) {
    if (!target || !action) return false;
    Method m = rt::findMethod(target, action);
    if (!m) {
        reportOnce(target, action,
                   std::string(who) + ": " + bracket(target, action) +
                       " is not implemented; the call is skipped");
        return false;
    }
    // The encoding picks the argument list, so a "v@:" method is called without sender or event.
    if (m->types == "v@:@")
        msgSend(target, action, sender);
    else if (m->types == "v@:")
        msgSend(target, action);
    else if (m->types == "v@:@@")
        msgSend(target, action, sender, event);
    else {
        reportOnce(target, action,
                   std::string(who) + ": " + bracket(target, action) + " has the type encoding \"" +
                       m->types + "\", not an action's; the call is skipped");
        return false;
    }
    return true;
}

bool askDelegate(id delegate, SEL question, id first, id second, bool answer, const char* who) {
    if (!delegate) return answer;
    Method m = rt::findMethod(delegate, question);
    if (!m) {
        reportOnce(delegate, question,
                   std::string(who) + ": the delegate does not implement " +
                       bracket(delegate, question) + "; the default answer is used");
        return answer;
    }
    // The answer is read back as a bool and two objects are passed, so anything but this exact
    // encoding must stop before the send.
    if (m->types != "B@:@@") {
        reportOnce(delegate, question,
                   std::string(who) + ": " + bracket(delegate, question) +
                       " has the type encoding \"" + m->types +
                       "\" instead of \"B@:@@\"; the default answer is used");
        return answer;
    }
    return msgSend<bool>(delegate, question, first, second);
}

} // namespace ui
