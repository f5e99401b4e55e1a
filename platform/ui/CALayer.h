// The layer behind every view: the geometry and look that are displayed, in two copies.
//
// The model state is what the code last set; the presented state is what the screen shows. The
// presented state changes only at a display commit (DisplayCommit.h), which copies the model state
// of every live layer into it at the end of each run-loop turn. `presentationLayer()` hands out a
// snapshot of the presented state as a layer of its own, so code can read "where is this element
// shown right now" (its `frame()`) while it composes the next frame.
//
// As on the phone, a view keeps its geometry in its layer: the view's centre is the layer's
// position, its bounds are the layer's bounds, its alpha the opacity. The view's 2D transform is
// kept beside the layer's own 3D transform (`affineTransform()` and `transform()`); what is
// displayed is the layer's transform shown without perspective, then the view's, both about the
// centre (Geometry.h, displayedTransform).
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include "platform/runtime/Object.h"

#include "platform/ui/DisplayCommit.h"

#include <cstddef>
#include <limits>

// Everything a layer displays, copied whole at a commit.
struct CALayerState {
    CGPoint position;                  // centre, in the parent's coordinates
    CGRect bounds;                     // origin shifts the children; size is non-negative
    CGAffineTransform affineTransform; // the owning view's 2D transform
    CATransform3D transform;           // the layer's own 3D transform
    double opacity = 1;
    bool hidden = false;
    bool masksToBounds = false;
    double cornerRadius = 0;      // kept as set, negative included
    Ref<UIColor> backgroundColor; // null: transparent
};

class CALayer : public NSObject {
    RT_DECLARE_CLASS(CALayer)
public:
    // A model layer; it joins the display commit's registry for its lifetime.
    CALayer();
    // A presentation snapshot of `model` showing `presented`; made by presentationLayer().
    CALayer(const CALayerState& presented, CALayer* model);
    ~CALayer() override;

    [[nodiscard]] CGPoint position() const { return model_.position; }
    void setPosition(CGPoint position) {
        model_.position = position;
        changed();
    }
    [[nodiscard]] CGRect bounds() const { return model_.bounds; }
    // The size is made non-negative; the origin is kept as given.
    void setBounds(CGRect bounds);
    // The axis-aligned bounding rectangle, in the parent's coordinates, of the bounds centred on
    // the position under both transforms.
    [[nodiscard]] CGRect frame() const;
    // The rectangle is standardised: its middle becomes the position and its size the bounds
    // size. Both transforms stay as they are.
    void setFrame(CGRect frame);

    [[nodiscard]] CATransform3D transform() const { return model_.transform; }
    void setTransform(CATransform3D transform) {
        model_.transform = transform;
        changed();
    }
    [[nodiscard]] CGAffineTransform affineTransform() const { return model_.affineTransform; }
    void setAffineTransform(CGAffineTransform t) {
        model_.affineTransform = t;
        changed();
    }
    // What a point of the layer, measured from its centre, is displayed at (from the centre).
    [[nodiscard]] CGAffineTransform displayedTransform() const;

    [[nodiscard]] double opacity() const { return model_.opacity; }
    void setOpacity(double opacity); // clamped to 0..1
    [[nodiscard]] bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden) {
        model_.hidden = hidden;
        changed();
    }
    [[nodiscard]] bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks) {
        model_.masksToBounds = masks;
        changed();
    }
    [[nodiscard]] double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius) {
        model_.cornerRadius = radius;
        changed();
    }
    [[nodiscard]] UIColor* backgroundColor() const { return model_.backgroundColor.get(); }
    void setBackgroundColor(UIColor* color) {
        model_.backgroundColor = color;
        changed();
    }

    // A snapshot of what was last displayed (the state at the last commit; before the first
    // commit, the state the layer was made with). A presentation layer is its own.
    [[nodiscard]] Ref<CALayer> presentationLayer() const;
    // The layer a snapshot was taken from (null once it is gone); a model layer is its own.
    [[nodiscard]] CALayer* modelLayer() const;
    [[nodiscard]] bool isPresentation() const { return presentation_; }

    // The model state, and the presented one, without making a snapshot (for the renderer).
    [[nodiscard]] const CALayerState& modelState() const { return model_; }
    [[nodiscard]] const CALayerState& presentedState() const { return presented_; }

    // The view that owns the layer (null for a layer of its own or once the view is gone).
    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }

    [[nodiscard]] std::string description() const override;

private:
    friend class DisplayCommit;
    // The model state changed: the next commit copies it (a model layer's, once per commit).
    void changed() {
        if (!presentation_ && !awaitingCommit_) DisplayCommit::layerChanged(this);
    }
    CALayerState model_;
    CALayerState presented_;
    Weak<NSObject> delegate_;
    Weak<CALayer> modelLayer_;
    bool presentation_ = false;
    std::size_t registryIndex_ = std::numeric_limits<std::size_t>::max();
    bool awaitingCommit_ = false; // on the display commit's list of changed layers
};
