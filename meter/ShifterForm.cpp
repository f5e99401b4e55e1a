#include "meter/ShifterForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"

namespace ondaline {

void turnGrowAndPush(const Ref<UIView>& view, double angle, double scale, double dx, double dy) {
    rt::send(view, &UIView::setTransform, CGAffineTransformMakeRotation(angle));
    rt::send(view, &UIView::setTransform,
             CGAffineTransformScale(rt::send(view, &UIView::transform), scale, scale));
    rt::send(view, &UIView::setTransform,
             CGAffineTransformTranslate(rt::send(view, &UIView::transform), dx, dy));
}

void animateShifter() {
    const float m = meter;
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Element {
        Ref<UIView>* view;
        int turn; // sense of rotation
        int side; // +1 drifts right, -1 left (in the element's turned frame)
    };
    const Element elements[] = {
        {&object2, +1, +1}, {&object3, -1, +1}, {&object4, +1, -1}, {&object5, -1, -1}};
    for (const Element& e : elements)
        turnGrowAndPush(*e.view, e.turn * angle, scale, e.side * push, 0);
}

} // namespace ondaline
