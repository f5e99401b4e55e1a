/*
 * Moves four petals through the step shared with the shifter form, then scales the middle element
 * by itself.
 */
#include "meter/LotusForm.h"

#include "meter/Elements.h"
#include "meter/ShifterForm.h"

namespace ondaline {

void animateLotus(const FormRun& run) {
    const float m = run.level;
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Petal {
        std::size_t element;
        int dx, dy; // direction of the push in the petals' common turned frame
    };
    // The push is stretched by the scale: at m = 8 each petal turns 1 radian, doubles in size and
    // has its centre moved 2 × 2 = 4 points.
    const Petal petals[] = {{0, +1, 0}, {1, -1, 0}, {2, 0, -1}, {3, 0, +1}};
    for (const Petal& p : petals)
        turnGrowAndPush(elementViews[p.element], angle, scale, p.dx * push, p.dy * push);

    const double heart = static_cast<double>(m / 9);
    rt::send(elementViews[4], &UIView::setTransform, CGAffineTransformMakeScale(heart, heart));
}

} // namespace ondaline
