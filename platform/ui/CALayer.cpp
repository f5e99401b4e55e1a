#include "platform/ui/CALayer.h"

#include "platform/ui/DisplayCommit.h"

#include <algorithm>
#include <cmath>
#include <sstream>

RT_DEFINE_CLASS(CALayer, NSObject)

CALayer::CALayer() {
    DisplayCommit::registerLayer(this);
}

// Both states start from `presented`, so getters that read model_, such as frame(), give the
// displayed values on a snapshot.
CALayer::CALayer(const CALayerState& presented, CALayer* model)
    : model_(presented), presented_(presented), modelLayer_(model), presentation_(true) {
    if (model) delegate_ = model->delegate();
}

CALayer::~CALayer() {
    if (!presentation_) DisplayCommit::unregisterLayer(this);
}

void CALayer::setBounds(CGRect bounds) {
    bounds.size = {std::fabs(bounds.size.width), std::fabs(bounds.size.height)};
    model_.bounds = bounds;
    changed();
}

CGRect CALayer::frame() const {
    const CGSize s = model_.bounds.size;
    // Position (50, 40) with size 20 by 10 gives the origin (40, 35).
    const CGRect untransformed = CGRectMake(model_.position.x - s.width / 2,
                                            model_.position.y - s.height / 2, s.width, s.height);
    if (CGAffineTransformIsIdentity(model_.affineTransform) &&
        CATransform3DIsIdentity(model_.transform))
        return untransformed;
    return displayedBoundingBox(untransformed, model_.affineTransform, model_.transform);
}

void CALayer::setFrame(CGRect frame) {
    const CGRect r = CGRectStandardize(frame);
    model_.position = {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    model_.bounds.size = r.size;
    changed();
}

CGAffineTransform CALayer::displayedTransform() const {
    return ::displayedTransform(model_.affineTransform, model_.transform);
}

void CALayer::setOpacity(double opacity) {
    model_.opacity = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    changed();
}

Ref<CALayer> CALayer::presentationLayer() const {
    if (presentation_) return Ref<CALayer>(const_cast<CALayer*>(this));
    // Each call on a model layer makes a new snapshot, which later commits do not update.
    return make<CALayer>(presented_, const_cast<CALayer*>(this));
}

CALayer* CALayer::modelLayer() const {
    return presentation_ ? modelLayer_.get() : const_cast<CALayer*>(this);
}

std::string CALayer::description() const {
    std::ostringstream os;
    os << "<CALayer: " << static_cast<const void*>(this) << "; position = " << model_.position
       << "; bounds = " << model_.bounds << (presentation_ ? "; presentation" : "") << ">";
    return os.str();
}
