// Views: a rectangle on screen in a tree of views, with a layer that holds what is displayed.
//
// Geometry is stored as the phone stores it: a centre in the parent's coordinates, bounds (an
// origin, which shifts the children as a scroll view's content offset does, and a size) and a 2D
// transform applied about the centre. `frame()` is derived from them: the bounds size centred on
// the centre, as the axis-aligned bounding box under the view's transform and its layer's 3D
// transform (with both at identity, just that rectangle). `setFrame()` standardises the rectangle
// (a negative width spans from x + width to x) and makes its middle the centre and its size the
// bounds size. It does so whatever the transform, which stays as set: with a non-identity
// transform `frame()` then reads back the bounding box of the transformed rectangle, not the
// rectangle that was set.
//
// Ownership: a parent holds its subviews strongly and a view holds its gesture recognisers
// strongly; `superview()` is weak. Views are native runtime classes, so the host can make run-time
// subclasses (class_createInstance builds them with the default constructor; `initWithFrame()`
// then gives them their frame).
//
// Runtime-dispatched methods. The toolkit always sends these by selector, so a run-time subclass
// can override them with class_addMethod and the add-on can hook them with MSHookMessageEx:
//   layoutSubviews          "v@:"   at a display commit after setNeedsLayout, or layoutIfNeeded
//   willMoveToSuperview:    "v@:@"  before a view changes parent (the new parent, or null)
//   didMoveToSuperview      "v@:"   after it changed parent
//   willMoveToWindow:       "v@:@"  before its window changes (each view of the subtree)
//   didMoveToWindow         "v@:"   after its window changed: each view of the moved subtree,
//                                   parent first
//   hitTest:withEvent:      "@@:{CGPoint=dd}@"   the deepest view that takes a touch at a point
//   pointInside:withEvent:  "B@:{CGPoint=dd}@"   whether a point (own coordinates) is inside
// The C++ methods of the same names send the message; the native behaviour lives in the
// protected `native...` functions, which C++ subclasses override.
//
// Layout marks: a view starts out needing layout, and is marked again when its bounds size
// changes and when a subview is added to it; it is marked too when it moves to a new parent.
#pragma once

#include "platform/ui/CALayer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <string>
#include <vector>

class UIEvent;
class UIGestureRecognizer;
class UITouch;
class UIWindow;

// Which margins and sizes follow the parent when its bounds size changes.
enum UIViewAutoresizing : std::uint64_t {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

class UIView : public NSObject {
    RT_DECLARE_CLASS(UIView)
public:
    UIView();
    // The phone's initWithFrame: for make<UIView>(frame).
    explicit UIView(CGRect frame);
    ~UIView() override;

    // initWithFrame: for a view made by class_createInstance; answers the view itself.
    UIView* initWithFrame(CGRect frame);

    // ---- Geometry ----
    [[nodiscard]] CGRect frame() const { return layer_->frame(); }
    void setFrame(CGRect frame);
    [[nodiscard]] CGRect bounds() const { return layer_->bounds(); }
    // The size is made non-negative; the origin shifts the subviews.
    void setBounds(CGRect bounds);
    [[nodiscard]] CGPoint center() const { return layer_->position(); }
    // Moves the view so that its centre is the point; the size stays.
    void setCenter(CGPoint center) { layer_->setPosition(center); }
    // The 2D transform, about the centre; reads back the value last set.
    [[nodiscard]] CGAffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(CGAffineTransform transform) { layer_->setAffineTransform(transform); }

    // ---- Look and touch handling ----
    [[nodiscard]] double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha) { layer_->setOpacity(alpha); } // clamped to 0..1
    // Null is transparent.
    [[nodiscard]] UIColor* backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(UIColor* color) { layer_->setBackgroundColor(color); }
    [[nodiscard]] bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    [[nodiscard]] bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    [[nodiscard]] bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // False lets touches through to the views behind (the view and its subtree are skipped).
    [[nodiscard]] bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    [[nodiscard]] std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    [[nodiscard]] std::uint64_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(std::uint64_t mask) { autoresizingMask_ = mask; }
    [[nodiscard]] bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    [[nodiscard]] CALayer* layer() const { return layer_.get(); }

    // ---- The view tree ----
    // The child goes on top. A view that has a parent moves here; one that is already a subview
    // of this view comes to the front. Adding a view to itself or to one of its descendants is
    // refused (logged, nothing changes), as is a null view.
    void addSubview(UIView* view);
    // As addSubview, at position `index` among the subviews (clamped to 0..count).
    void insertSubview(UIView* view, std::int64_t index);
    void insertSubviewAboveSubview(UIView* view, UIView* sibling);
    void insertSubviewBelowSubview(UIView* view, UIView* sibling);
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    // Harmless when the view has no parent.
    void removeFromSuperview();
    // The children, back to front (a copy, so the tree may change while a caller walks it).
    [[nodiscard]] std::vector<Ref<UIView>> subviews() const { return subviews_; }
    [[nodiscard]] UIView* superview() const { return superview_.get(); }
    // The window at the root of the tree (a window is its own), or null.
    [[nodiscard]] UIWindow* window() const;
    [[nodiscard]] bool isDescendantOfView(const UIView* view) const;
    // This view or the first descendant (depth first) with the tag, or null.
    [[nodiscard]] UIView* viewWithTag(std::int64_t tag) const;

    // ---- Layout ----
    void setNeedsLayout();
    [[nodiscard]] bool needsLayout() const { return needsLayout_; }
    // Lays out this view now if it needs it, then its descendants that need it.
    void layoutIfNeeded();
    // Sends layoutSubviews.
    void layoutSubviews();

    // ---- Coordinates ----
    // From this view's coordinates to `view`'s; null means this view's window (or, outside any
    // window, the coordinates of the root's parent).
    [[nodiscard]] CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    [[nodiscard]] CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    [[nodiscard]] CGRect convertRectToView(CGRect rect, const UIView* view) const;
    [[nodiscard]] CGRect convertRectFromView(CGRect rect, const UIView* view) const;
    // One step along the tree: a point of this view to its parent's coordinates and back. A view
    // collapsed to no area (a transform of determinant 0) maps parent points to NaN, so nothing
    // is inside it.
    [[nodiscard]] CGPoint pointToSuperview(CGPoint point) const;
    [[nodiscard]] CGPoint pointFromSuperview(CGPoint point) const;

    // ---- Touches ----
    // Send hitTest:withEvent: and pointInside:withEvent: (point in this view's coordinates).
    Ref<UIView> hitTest(CGPoint point, UIEvent* event);
    bool pointInside(CGPoint point, UIEvent* event);

    // The responder calls for the touch a view was hit by. The default passes them on to the
    // parent, as the phone's responder chain does.
    virtual void touchesBegan(UITouch* touch, UIEvent* event);
    virtual void touchesMoved(UITouch* touch, UIEvent* event);
    virtual void touchesEnded(UITouch* touch, UIEvent* event);
    virtual void touchesCancelled(UITouch* touch, UIEvent* event);

    // A recogniser attached to another view moves here.
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    // A copy, like subviews().
    [[nodiscard]] std::vector<Ref<UIGestureRecognizer>> gestureRecognizers() const;

    // "<UIView: 0x...; frame = (x y; w h)>" plus what a subclass adds (descriptionDetails).
    [[nodiscard]] std::string description() const override;

protected:
    // The native behaviour of the runtime-dispatched methods.
    virtual void nativeLayoutSubviews() {}
    virtual void nativeWillMoveToSuperview(UIView*) {}
    virtual void nativeDidMoveToSuperview() {}
    virtual void nativeWillMoveToWindow(UIWindow*) {}
    virtual void nativeDidMoveToWindow() {}
    // Back to front; hidden views, views that take no touches and views with alpha below 0.01 are
    // skipped with their subtrees; containment is asked through pointInside:withEvent:.
    virtual Ref<UIView> nativeHitTest(CGPoint point, UIEvent* event);
    // In the bounds.
    virtual bool nativePointInside(CGPoint point, UIEvent* event);
    // More text for description(): "; text = 'Set'".
    [[nodiscard]] virtual std::string descriptionDetails() const { return {}; }

private:
    friend class DisplayCommit;
    friend struct UIViewDispatch;

    void attach(UIView* view, std::size_t index);
    void resizeSubviews(CGSize oldSize);
    void sizeChanged(CGSize oldSize);

    Ref<CALayer> layer_;
    Weak<UIView> superview_;
    std::vector<Ref<UIView>> subviews_;
    std::vector<Ref<UIGestureRecognizer>> recognizers_;
    std::int64_t tag_ = 0;
    std::uint64_t autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool opaque_ = true;
    bool needsLayout_ = true;
    bool layoutQueued_ = false;
};
