/*
 * Turns the view tree, the run loop's timers, the system log and the audio session into JSON
 * values for a state dump. dumpView does most of the work, calling itself for the subviews, while
 * small helpers give geometry, colours and class names one form throughout. Geometry is written as
 * bare arrays, so the order of the numbers is part of the format.
 */
#include "device/sim/StateDump.h"

#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIKit.h"

namespace sim {

using nlohmann::json;

namespace {
json rect(CGRect r) { return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }
json point(CGPoint p) { return json::array({p.x, p.y}); }
// No colour gives null, which stays distinct from a clear colour with alpha 0.
json colour(UIColor* c) {
    if (!c) return nullptr;
    double r, g, b, a;
    c->getRed(&r, &g, &b, &a);
    return json::array({r, g, b, a});
}
// Row by row from m11 to m44, so a translation stands at indices 12 to 14.
json matrix(const CATransform3D& t) {
    return json::array({t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24, t.m31, t.m32,
                        t.m33, t.m34, t.m41, t.m42, t.m43, t.m44});
}
// Asks for the runtime class, so a subclass shows under its own name; a null object gives an empty
// string.
std::string className(id obj) { return obj ? class_getName(object_getClass(obj)) : ""; }
} // namespace

json dumpView(UIView* view, const IvarNamer& ivarOf) {
    if (!view) return nullptr;
    json j;
    j["class"] = className(view);
    // The namer itself may be empty, and a view without a name gets no "ivar" key at all.
    if (std::string ivar = ivarOf ? ivarOf(view) : ""; !ivar.empty()) j["ivar"] = ivar;
    // Standardizing makes a negative size positive: x 10 with width -4 is written as x 6 with
    // width 4.
    j["frame"] = rect(CGRectStandardize(view->frame()));
    // Its origin shifts the subviews: a scroll view's content offset.
    j["bounds"] = rect(view->bounds());
    j["center"] = point(view->center());
    const CGAffineTransform t = view->transform();
    j["transform"] = json::array({t.a, t.b, t.c, t.d, t.tx, t.ty});
    j["layerTransform"] = matrix(view->layer()->transform());
    // During an animation this is the position in flight, while "frame" already holds the final
    // one.
    j["presentationFrame"] = rect(view->layer()->presentationLayer()->frame());
    j["alpha"] = view->alpha();
    j["backgroundColor"] = colour(view->backgroundColor());
    j["cornerRadius"] = view->layer()->cornerRadius();
    j["hidden"] = view->isHidden();
    j["userInteractionEnabled"] = view->isUserInteractionEnabled();
    if (auto* label = cast<UILabel>(view)) j["text"] = label->text();
    if (auto* field = cast<UITextField>(view)) {
        j["text"] = field->text();
        j["editing"] = field->isEditing();
    }
    json recognizers = json::array();
    for (const auto& g : view->gestureRecognizers()) {
        json r;
        r["class"] = className(g.get());
        r["enabled"] = g->isEnabled();
        r["state"] = static_cast<int>(g->state());
        json targets = json::array();
        for (const auto& [target, action] : g->targetActions())
            targets.push_back({{"target", className(target)}, {"action", sel_getName(action)}});
        r["targets"] = targets;
        recognizers.push_back(r);
    }
    j["gestureRecognizers"] = recognizers;
    json subviews = json::array();
    // Keeps UIKit's order, back to front, so a later entry is drawn over an earlier one.
    for (const Ref<UIView>& sub : view->subviews()) subviews.push_back(dumpView(sub.get(), ivarOf));
    j["subviews"] = subviews;
    return j;
}

json dumpTimers() {
    json out = json::array();
    for (const auto& t : NSRunLoop::mainRunLoop()->timers()) {
        out.push_back({{"selector", sel_getName(t->selector())},
                       {"target", className(t->target())},
                       {"interval", t->timeInterval()},
                       {"repeats", t->repeats()},
                       {"fireDate", t->fireDate()}});
    }
    return out;
}

json dumpLog() {
    json out = json::array();
    for (const auto& line : foundation::SystemLog::shared().lines())
        out.push_back({{"time", line.time}, {"text", line.text}});
    return out;
}

json dumpSession() {
    AVAudioSession* s = AVAudioSession::sharedInstance();
    // A session without a category is written as an empty string, so the key keeps its type.
    return {{"category", s->category() ? s->category()->string() : ""},
            {"options", s->categoryOptions()},
            {"active", s->isActive()}};
}

} // namespace sim
