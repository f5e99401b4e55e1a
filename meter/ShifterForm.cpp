/*
 * Moves four coinciding elements apart by combining two senses of rotation with two push
 * directions. The shared step writes each stage to the view and reads it back for the next, so the
 * order of its three sends decides the result.
 */
#include "meter/ShifterForm.h"

#include "meter/Elements.h"

namespace ondaline {

void turnGrowAndPush(const Ref<UIView>& view, double angle, double scale, double dx, double dy) {
    rt::send(view, &UIView::setTransform, CGAffineTransformMakeRotation(angle));
    rt::send(view, &UIView::setTransform,
             CGAffineTransformScale(rt::send(view, &UIView::transform), scale, scale));
    // Coming after the scale, the offset is multiplied by it: at m = 12 scale and push are both 3,
    // so the centre moves 9 points. Translating before scaling would move it only 3.
    rt::send(view, &UIView::setTransform,
             CGAffineTransformTranslate(rt::send(view, &UIView::transform), dx, dy));
}

void animateShifter(const FormRun& run) {
    const float m = run.level;
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Element {
        std::size_t element;
        int turn; // sense of rotation
        int side; // +1 drifts right, -1 left (in the element's turned frame)
    };
    // The push turns with the element, so elements 0 and 2, which share a turn, move in exactly
    // opposite directions, as do 1 and 3.
    const Element elements[] = {{0, +1, +1}, {1, -1, +1}, {2, +1, -1}, {3, -1, -1}};
    for (const Element& e : elements)
        turnGrowAndPush(elementViews[e.element], e.turn * angle, scale, e.side * push, 0);
}

std::vector<ElementShape> shifterShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const std::int32_t c = build.sizeUnit, halfC = build.sizeUnit / 2;
    return std::vector<ElementShape>(4, {CGRectMake(W / 2, H / 2, halfC, c), halfC, true});
}

std::optional<CGRect> shifterPlacedFrame(Placement placement, std::size_t, CGRect,
                                         const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const std::int32_t c = build.sizeUnit, halfC = build.sizeUnit / 2;
    switch (placement) {
    case Placement::host:
        return std::nullopt;
    case Placement::companionMusic:
        return CGRectMake(W / 2, H / 2, halfC, c);
    case Placement::companionPage:
        // The companion placements spell out the size and origin instead of deriving them from the
        // built frame.
        return CGRectMake(1.5 * W, H / 2, halfC, c);
    }
    return std::nullopt;
}

} // namespace ondaline
