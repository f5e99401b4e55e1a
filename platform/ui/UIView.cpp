/*
 * Keeps the tree of views and carries layout, coordinate conversion and touches through it. The
 * overridable steps are sent as runtime messages, which by default come back through
 * UIViewDispatch to the native virtual methods. Changes of parent or order end in attach or
 * removeFromSuperview, which send the will-move messages before the tree changes and the did-move
 * messages after it. A change of size marks the view for layout and resizes its children by their
 * masks; the marked views wait in DisplayCommit or are laid out by layoutIfNeeded.
 */
#include "platform/ui/UIView.h"

#include "platform/ui/DisplayCommit.h"
#include "platform/ui/NativeClass.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

// The runtime entry points of UIView: each forwards to the native behaviour of the receiver's C++
// class, so that C++ subclasses (UIButton, UIScrollView, ...) override it with a virtual function
// and run-time subclasses or hooks override it through the runtime.
struct UIViewDispatch {
    static UIView* view(id self) { return static_cast<UIView*>(self); }
    static void layoutSubviews(id self, SEL) { view(self)->nativeLayoutSubviews(); }
    // The dynamic_cast turns a null parent, as sent on removal, into a null UIView pointer.
    static void willMoveToSuperview(id self, SEL, id parent) {
        view(self)->nativeWillMoveToSuperview(dynamic_cast<UIView*>(parent));
    }
    static void didMoveToSuperview(id self, SEL) { view(self)->nativeDidMoveToSuperview(); }
    static void willMoveToWindow(id self, SEL, id window) {
        view(self)->nativeWillMoveToWindow(dynamic_cast<UIWindow*>(window));
    }
    static void didMoveToWindow(id self, SEL) { view(self)->nativeDidMoveToWindow(); }
    static Ref<NSObject> hitTest(id self, SEL, CGPoint point, id event) {
        return view(self)->nativeHitTest(point, dynamic_cast<UIEvent*>(event));
    }
    static bool pointInside(id self, SEL, CGPoint point, id event) {
        return view(self)->nativePointInside(point, dynamic_cast<UIEvent*>(event));
    }

    static void addMethods(Class cls) {
        using ui::detail::addNativeMethod;
        addNativeMethod(cls, "layoutSubviews", rt::imp(layoutSubviews), "v@:");
        addNativeMethod(cls, "willMoveToSuperview:", rt::imp(willMoveToSuperview), "v@:@");
        addNativeMethod(cls, "didMoveToSuperview", rt::imp(didMoveToSuperview), "v@:");
        addNativeMethod(cls, "willMoveToWindow:", rt::imp(willMoveToWindow), "v@:@");
        addNativeMethod(cls, "didMoveToWindow", rt::imp(didMoveToWindow), "v@:");
        addNativeMethod(cls, "hitTest:withEvent:", rt::imp(hitTest), "@@:{CGPoint=dd}@");
        addNativeMethod(cls, "pointInside:withEvent:", rt::imp(pointInside), "B@:{CGPoint=dd}@");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(UIView, NSObject, UIViewDispatch::addMethods)

namespace {

// Lists a view before its children. The strong references keep the views alive while message
// handlers rearrange the tree, and the list stays as it was before the move.
void collectSubtree(UIView* view, std::vector<Ref<UIView>>& out) {
    out.emplace_back(view);
    for (const Ref<UIView>& child : view->subviews())
        collectSubtree(child, out);
}

void sendWillMoveToWindow(const std::vector<Ref<UIView>>& subtree, UIWindow* window) {
    for (const Ref<UIView>& v : subtree)
        msgSend(v.get(), "willMoveToWindow:", window);
}

// Parent first. A view that an earlier didMoveToWindow moved elsewhere has had its own messages
// for that move and is skipped here.
void sendDidMoveToWindow(const std::vector<Ref<UIView>>& subtree, UIWindow* window) {
    for (const Ref<UIView>& v : subtree) {
        if (v->window() != window) continue;
        // setNeedsLayout queues nothing for a view outside a window, so a view marked while
        // detached is queued here on its arrival.
        if (window && v->needsLayout()) DisplayCommit::scheduleLayout(v);
        msgSend(v.get(), "didMoveToWindow");
    }
}

// Built from centre and bounds because the frame of a rotated or scaled view is its bounding box,
// which is of no use for resizing the view itself.
CGRect untransformedRect(const UIView* v) {
    const CGSize s = v->bounds().size;
    const CGPoint c = v->center();
    return CGRectMake(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height);
}

// How one axis of a subview follows its parent: the flexible parts among (leading margin, size,
// trailing margin) share the change in proportion to their lengths, or equally when all of them
// are zero.
void resizeAxis(CGFloat& origin, CGFloat& size, CGFloat oldParent, CGFloat newParent, bool flexLead,
                bool flexSize, bool flexTrail) {
    // If the parent grows from 100 to 180 around a child at 20 with size 40, the trailing margin
    // is 40. With size and trailing margin flexible, total is 80 and delta 80, so the size gains
    // 40 and becomes 80 while the origin stays at 20. The trailing margin needs no result of its
    // own: it is what remains. With no flexible part the child stays where it is.
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0) return;
    const CGFloat delta = newParent - oldParent;
    CGFloat lead = origin, trail = oldParent - origin - size;
    const CGFloat total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    auto share = [&](bool flexible, CGFloat length) {
        if (!flexible) return 0.0;
        return total != 0 ? delta * length / total : delta / count;
    };
    const CGFloat dLead = share(flexLead, lead), dSize = share(flexSize, size);
    origin += dLead;
    size = std::max<CGFloat>(0, size + dSize);
}

} // namespace

UIView::UIView() : layer_(make<CALayer>()) {
    layer_->setDelegate(this);
}

UIView::UIView(CGRect frame) : UIView() {
    setFrame(frame);
}

UIView::~UIView() = default;

UIView* UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
    return this;
}

// ---- Geometry ----

void UIView::setFrame(CGRect frame) {
    // The old size must be read before the layer changes, since sizeChanged compares against it
    // and the children's margins are worked out from it.
    const CGSize old = bounds().size;
    layer_->setFrame(frame);
    sizeChanged(old);
}

void UIView::setBounds(CGRect bounds) {
    const CGSize old = this->bounds().size;
    layer_->setBounds(bounds);
    sizeChanged(old);
}

void UIView::sizeChanged(CGSize oldSize) {
    // A move, or a change of the bounds origin alone, as in scrolling, needs neither a new layout
    // nor resized children.
    if (bounds().size == oldSize) return;
    setNeedsLayout();
    if (autoresizesSubviews_) resizeSubviews(oldSize);
}

void UIView::resizeSubviews(CGSize oldSize) {
    const CGSize now = bounds().size;
    for (const Ref<UIView>& child : subviews()) {
        const std::uint64_t m = child->autoresizingMask();
        if (m == UIViewAutoresizingNone) continue;
        CGRect r = untransformedRect(child);
        resizeAxis(r.origin.x, r.size.width, oldSize.width, now.width,
                   m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
                   m & UIViewAutoresizingFlexibleRightMargin);
        resizeAxis(r.origin.y, r.size.height, oldSize.height, now.height,
                   m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
                   m & UIViewAutoresizingFlexibleBottomMargin);
        // Starting from the child's own bounds keeps their origin. setBounds on the child leads to
        // its sizeChanged, which carries the resizing on to the next level down.
        CGRect b = child->bounds();
        b.size = r.size;
        child->setCenter({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        child->setBounds(b);
    }
}

// ---- The view tree ----

UIWindow* UIView::window() const {
    // The walk starts at the view itself, so a window is its own window; attach and
    // removeFromSuperview rely on this.
    for (const UIView* v = this; v; v = v->superview())
        if (auto* w = dynamic_cast<const UIWindow*>(v)) return const_cast<UIWindow*>(w);
    return nullptr;
}

// A view counts as a descendant of itself.
bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (const UIView* v = this; v; v = v->superview())
        if (v == view) return true;
    return false;
}

// Searches depth first, the view itself before its children, so the first match in that order wins
// when tags repeat.
UIView* UIView::viewWithTag(std::int64_t tag) const {
    if (tag_ == tag) return const_cast<UIView*>(this);
    for (const Ref<UIView>& child : subviews_)
        if (UIView* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

void UIView::addSubview(UIView* view) {
    attach(view, subviews_.size());
}

void UIView::insertSubview(UIView* view, std::int64_t index) {
    // A negative index means the back; attach cuts an index that is too large down to the end of
    // the list.
    attach(view, static_cast<std::size_t>(std::max<std::int64_t>(0, index)));
}

void UIView::insertSubviewAboveSubview(UIView* view, UIView* sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), Ref<UIView>(sibling));
    // With an unknown sibling the view goes to the front.
    if (it == subviews_.end()) return addSubview(view);
    // In [A, B, C], putting A above B gives index 2, lowered to 1 because A stands before that
    // place. attach first takes A out, leaving [B, C], and then inserts at 1, which gives [B, A,
    // C]. Without the correction A would land above C.
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
    if (view && view->superview() == this && index > 0 &&
        std::find(subviews_.begin(), subviews_.begin() + index, Ref<UIView>(view)) !=
            subviews_.begin() + index)
        --index; // the view leaves a place below the sibling first
    attach(view, index);
}

void UIView::insertSubviewBelowSubview(UIView* view, UIView* sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), Ref<UIView>(sibling));
    // With an unknown sibling the view goes to the back, the opposite of the above-sibling case.
    if (it == subviews_.end()) return insertSubview(view, 0);
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin());
    if (view && view->superview() == this &&
        std::find(subviews_.begin(), it, Ref<UIView>(view)) != it)
        --index;
    attach(view, index);
}

void UIView::bringSubviewToFront(UIView* view) {
    // The size still counts the view itself, one too many once attach has taken it out; attach
    // cuts it to the end.
    if (view && view->superview() == this) attach(view, subviews_.size());
}

void UIView::sendSubviewToBack(UIView* view) {
    if (view && view->superview() == this) attach(view, 0);
}

void UIView::attach(UIView* view, std::size_t index) {
    if (!view) return;
    // Taking in an ancestor would close a loop, and the walks up through superview() would never
    // end.
    if (view == this || isDescendantOfView(view)) {
        foundation::SystemLog::shared().write(
            "UIView addSubview: refused to add a view to itself or to one of its descendants");
        return;
    }
    // Erasing the view from its old parent's list may drop the last other reference to it.
    Ref<UIView> keep(view);
    if (view->superview() == this) { // a change of order only: no move messages
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), keep));
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), keep);
        return;
    }
    UIWindow* oldWindow = view->window();
    // A window put into another view remains its own window, so its subtree gets no window
    // messages.
    UIWindow* newWindow = dynamic_cast<UIWindow*>(view) ? oldWindow : window();
    std::vector<Ref<UIView>> subtree;
    // When the window does not change, subtree stays empty and both window message loops do
    // nothing.
    if (oldWindow != newWindow) collectSubtree(view, subtree);

    msgSend(view, "willMoveToSuperview:", this);
    sendWillMoveToWindow(subtree, newWindow);
    // The parent is asked for again here because a handler of the will-move messages may have
    // moved the view. The index is cut to the list's size only at the insertion, as those handlers
    // may also have changed this list.
    if (UIView* old = view->superview())
        old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), keep));
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), keep);
    msgSend(view, "didMoveToSuperview");
    sendDidMoveToWindow(subtree, newWindow);
    view->setNeedsLayout();
    setNeedsLayout();
}

void UIView::removeFromSuperview() {
    UIView* parent = superview();
    if (!parent) return;
    Ref<UIView> keep(this);
    UIWindow* oldWindow = window();
    // A view taken out of its parent has no window, unless it is a window itself.
    UIWindow* newWindow = dynamic_cast<UIWindow*>(this);
    std::vector<Ref<UIView>> subtree;
    if (oldWindow != newWindow) collectSubtree(this, subtree);

    msgSend(this, "willMoveToSuperview:", nullptr);
    sendWillMoveToWindow(subtree, newWindow);
    if (UIView* now = superview()) { // a willMove message may have moved the view already
        auto& list = now->subviews_;
        list.erase(std::find(list.begin(), list.end(), keep));
    }
    superview_ = nullptr;
    msgSend(this, "didMoveToSuperview");
    sendDidMoveToWindow(subtree, newWindow);
}

// ---- Layout ----

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    // A view outside a window only keeps the flag; sendDidMoveToWindow queues it later.
    // layoutQueued_ prevents a second entry for a view already waiting.
    if (!layoutQueued_ && window()) DisplayCommit::scheduleLayout(this);
}

void UIView::layoutIfNeeded() {
    Ref<UIView> keep(this);
    if (needsLayout_) {
        // Cleared before the call, so that a setNeedsLayout made during the layout is not lost.
        needsLayout_ = false;
        layoutSubviews();
    }
    // The children are visited even when this view needed no layout, since one deeper down may.
    // They come after the parent, whose layout may have changed their size and marked them.
    for (const Ref<UIView>& child : subviews())
        child->layoutIfNeeded();
}

void UIView::layoutSubviews() {
    msgSend(this, "layoutSubviews");
}

// ---- Coordinates ----

CGPoint UIView::pointToSuperview(CGPoint point) const {
    // The transform acts around the middle of the bounds, which lies at center() in the parent.
    // With bounds (0, 0, 100, 50), centre (200, 100) and no transform, point (10, 10) is (-40,
    // -15) from the middle and becomes (160, 85). Using the bounds origin makes scrolled content
    // convert correctly.
    const CGRect b = bounds();
    const CGPoint mid{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    const CGPoint d = CGPointApplyAffineTransform({point.x - mid.x, point.y - mid.y},
                                                  layer_->displayedTransform());
    const CGPoint c = center();
    return {c.x + d.x, c.y + d.y};
}

CGPoint UIView::pointFromSuperview(CGPoint point) const {
    const CGAffineTransform m = layer_->displayedTransform();
    // A transform that flattens the view, such as a scale of 0, has no inverse. NaN fails ordinary
    // range comparisons, so the result does not pass for a real point.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    const CGPoint c = center();
    const CGPoint d =
        CGPointApplyAffineTransform({point.x - c.x, point.y - c.y}, CGAffineTransformInvert(m));
    const CGRect b = bounds();
    return {b.origin.x + b.size.width / 2 + d.x, b.origin.y + b.size.height / 2 + d.y};
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    // A null view means the window. With no window either, down stays empty and the point is
    // carried out of the root view.
    const UIView* to = view ? view : window();
    if (to == this) return point;
    std::vector<const UIView*> up, down;
    for (const UIView* v = this; v; v = v->superview())
        up.push_back(v);
    for (const UIView* v = to; v; v = v->superview())
        down.push_back(v);
    const UIView* common = nullptr;
    for (const UIView* v : up)
        if (std::find(down.begin(), down.end(), v) != down.end()) {
            common = v;
            break;
        }
    // Up to the common ancestor (or out of the root when the trees differ), then down to `to`.
    for (const UIView* v : up) {
        if (v == common) break;
        point = v->pointToSuperview(point);
    }
    // down runs from the target up to its root, so it is walked backwards from just below the
    // common ancestor to the target. In different trees there is no common ancestor and the walk
    // starts at the target's root.
    auto stop = common ? std::find(down.begin(), down.end(), common) : down.end();
    for (auto it = std::make_reverse_iterator(stop); it != down.rend(); ++it)
        point = (*it)->pointFromSuperview(point);
    return point;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    if (view) return view->convertPointToView(point, this);
    if (const UIWindow* w = window()) return w->convertPointToView(point, this);
    // Without a window the point is taken as lying outside the root view, the reverse of what
    // convertPointToView gives for null in that case.
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v; v = v->superview())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->pointFromSuperview(point);
    return point;
}

namespace {
// Gives the upright box around the four converted corners, since a rotated rectangle is no longer
// upright: a 20 by 10 rectangle turned by 90 degrees gives a box 10 wide and 20 high.
template <class Convert> CGRect convertCorners(CGRect rect, Convert convert) {
    const CGRect r = CGRectStandardize(rect);
    const CGPoint corners[] = {r.origin,
                               {r.origin.x + r.size.width, r.origin.y},
                               {r.origin.x, r.origin.y + r.size.height},
                               {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (CGPoint p : corners) {
        const CGPoint q = convert(p);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
} // namespace

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    return convertCorners(rect, [&](CGPoint p) { return convertPointToView(p, view); });
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    return convertCorners(rect, [&](CGPoint p) { return convertPointFromView(p, view); });
}

// ---- Touches ----

Ref<UIView> UIView::hitTest(CGPoint point, UIEvent* event) {
    return msgSend<Ref<UIView>>(this, "hitTest:withEvent:", point, event);
}

bool UIView::pointInside(CGPoint point, UIEvent* event) {
    return msgSend<bool>(this, "pointInside:withEvent:", point, event);
}

Ref<UIView> UIView::nativeHitTest(CGPoint point, UIEvent* event) {
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    // Children are asked only after this test passes, so a part of a child that sticks out of its
    // parent takes no touches unless pointInside is overridden.
    if (!pointInside(point, event)) return nullptr;
    const std::vector<Ref<UIView>> children = subviews();
    // Later subviews lie in front, so the list is searched from its end. Each child gets the point
    // in its own coordinates, and hitTest rather than nativeHitTest lets run-time overrides take
    // part.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Ref<UIView> hit = (*it)->hitTest((*it)->pointFromSuperview(point), event)) return hit;
    return Ref<UIView>(this);
}

bool UIView::nativePointInside(CGPoint point, UIEvent*) {
    return CGRectContainsPoint(bounds(), point);
}

// An unhandled touch climbs from parent to parent until a class overrides the method, and is
// dropped at the root. The other three touch methods do the same.
void UIView::touchesBegan(UITouch* touch, UIEvent* event) {
    if (UIView* parent = superview()) parent->touchesBegan(touch, event);
}
void UIView::touchesMoved(UITouch* touch, UIEvent* event) {
    if (UIView* parent = superview()) parent->touchesMoved(touch, event);
}
void UIView::touchesEnded(UITouch* touch, UIEvent* event) {
    if (UIView* parent = superview()) parent->touchesEnded(touch, event);
}
void UIView::touchesCancelled(UITouch* touch, UIEvent* event) {
    if (UIView* parent = superview()) parent->touchesCancelled(touch, event);
}

std::vector<Ref<UIGestureRecognizer>> UIView::gestureRecognizers() const {
    return recognizers_;
}

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
    // Adding a recognizer again to the same view does nothing, so the list holds no duplicates.
    if (!recognizer || recognizer->view() == this) return;
    // Held because the other view's list may own the last reference, which removeGestureRecognizer
    // gives up.
    Ref<UIGestureRecognizer> keep(recognizer);
    if (UIView* other = recognizer->view()) other->removeGestureRecognizer(recognizer);
    recognizers_.push_back(keep);
    recognizer->attachToView(this);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
    auto it =
        std::find(recognizers_.begin(), recognizers_.end(), Ref<UIGestureRecognizer>(recognizer));
    if (it == recognizers_.end()) return;
    // Keeps the recognizer alive past the erase for the attachToView call.
    Ref<UIGestureRecognizer> keep(recognizer);
    recognizers_.erase(it);
    recognizer->attachToView(nullptr);
}

std::string UIView::description() const {
    const CGRect f = frame();
    std::ostringstream os;
    // Gives, for example, "<UIView: 0x1234; frame = (0 0; 320 44)>", with the text of
    // descriptionDetails before the closing bracket.
    os << "<" << (getClass() ? getClass()->name() : std::string("UIView")) << ": "
       << static_cast<const void*>(this) << "; frame = (" << f.origin.x << " " << f.origin.y << "; "
       << f.size.width << " " << f.size.height << ")" << descriptionDetails() << ">";
    return os.str();
}
