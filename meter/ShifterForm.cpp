/*
 * Derives an angle, a scale and a sideways push from the level and builds each element's transform
 * from them.
 */
#include "meter/ShifterForm.h"

#include "meter/Elements.h"

namespace ondaline {

void turnGrowAndPush(const Ref<UIView>& view, double angle, double scale, double dx, double dy) {
    // Replaces the whole transform, clearing the last run's result before the next two steps
    // extend it.
    rt::send(view, &UIView::setTransform, CGAffineTransformMakeRotation(angle));
    rt::send(view, &UIView::setTransform,
             CGAffineTransformScale(rt::send(view, &UIView::transform), scale, scale));
    // Translating last puts the offset inside the turned and scaled frame: dx = 2 at scale 2 moves
    // the centre 4 points along the turned x axis.
    rt::send(view, &UIView::setTransform,
             CGAffineTransformTranslate(rt::send(view, &UIView::transform), dx, dy));
}

void animateShifter(const FormRun& run) {
    const float m = run.level;
    // At m = 0 the scale is 0 and the element shrinks to nothing; a negative m gives a negative
    // scale, which adds half a turn.
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Element {
        std::size_t element;
        int turn; // sense of rotation
        int side; // +1 drifts right, -1 left (in the element's turned frame)
    };
    const Element elements[] = {{0, +1, +1}, {1, -1, +1}, {2, +1, -1}, {3, -1, -1}};
    for (const Element& e : elements)
        turnGrowAndPush(elementViews[e.element], e.turn * angle, scale, e.side * push, 0);
}

} // namespace ondaline
