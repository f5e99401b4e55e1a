/*
 * Gives eight elements a rotation, then a push along their turned axes, in two passes over one
 * table.
 */
#include "meter/RevolverForm.h"

#include "meter/Elements.h"

namespace ondaline {

void animateRevolver(const FormRun& run) {
    const float m = run.level;
    struct Chamber {
        std::size_t element;
        float multiple;
    };
    // In the order the form walks them: the last element first.
    const Chamber chambers[] = {{7, 4.5f}, {6, 4.0f}, {5, 3.5f}, {4, 3.0f},
                                {3, 2.5f}, {2, 2.0f}, {1, 1.5f}, {0, 1.0f}};
    // A fresh rotation replaces the whole transform, dropping the push of the previous run.
    for (const Chamber& ch : chambers)
        rt::send(elementViews[ch.element], &UIView::setTransform,
                 CGAffineTransformMakeRotation(static_cast<double>(ch.multiple * m)));
    // Builds on the rotation just set, so this pass must come second. At m = 2, `elementViews[2]`
    // has 2 · 2 = 4: it turns 4 radians and moves 4 points.
    for (const Chamber& ch : chambers)
        rt::send(elementViews[ch.element], &UIView::setTransform,
                 CGAffineTransformTranslate(rt::send(elementViews[ch.element], &UIView::transform),
                                            0, static_cast<double>(ch.multiple * m)));
}

} // namespace ondaline
