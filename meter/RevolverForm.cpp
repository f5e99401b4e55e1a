/*
 * Gives eight identical, coinciding elements different multiples of the level, so that they
 * separate only through their transforms. Each run makes two passes over the same table, and the
 * second builds on what the first stored in the views.
 */
#include "meter/RevolverForm.h"

#include "meter/Elements.h"

namespace ondaline {

void animateRevolver(const FormRun& run) {
    const float m = run.level;
    struct Chamber {
        std::size_t element;
        // Serves as both turn and push: at m = 2 element 7 turns 9 radians and moves 9 points,
        // element 0 turns 2 and moves 2.
        float multiple;
    };
    // In the order the form walks them: the last element first.
    const Chamber chambers[] = {{7, 4.5f}, {6, 4.0f}, {5, 3.5f}, {4, 3.0f},
                                {3, 2.5f}, {2, 2.0f}, {1, 1.5f}, {0, 1.0f}};
    for (const Chamber& ch : chambers)
        rt::send(elementViews[ch.element], &UIView::setTransform,
                 CGAffineTransformMakeRotation(static_cast<double>(ch.multiple * m)));
    // Needs the rotations already set: translating the stored transform pushes along the turned
    // axis and, without the first pass, would add to the previous run's push.
    for (const Chamber& ch : chambers)
        rt::send(elementViews[ch.element], &UIView::setTransform,
                 CGAffineTransformTranslate(rt::send(elementViews[ch.element], &UIView::transform),
                                            0, static_cast<double>(ch.multiple * m)));
}

std::vector<ElementShape> revolverShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const std::int32_t c = build.sizeUnit, halfC = build.sizeUnit / 2;
    return std::vector<ElementShape>(8, {CGRectMake(W / 2, H / 2, c, c), halfC});
}

std::optional<CGRect> revolverPlacedFrame(Placement placement, std::size_t, CGRect,
                                          const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const std::int32_t c = build.sizeUnit;
    switch (placement) {
    case Placement::host:
        return std::nullopt;
    case Placement::companionMusic:
        return CGRectMake(W / 2, H / 2, c, c);
    case Placement::companionPage:
        // The middle of the second page: 480 for a width of 320.
        return CGRectMake(1.5 * W, H / 2, c, c);
    }
    return std::nullopt;
}

} // namespace ondaline
