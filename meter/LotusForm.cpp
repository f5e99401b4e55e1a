#include "meter/LotusForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "meter/ShifterForm.h"

namespace ondaline {

void animateLotus() {
    const float m = meter;
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Petal {
        Ref<UIView>* view;
        int dx, dy; // direction of the push in the petals' common turned frame
    };
    const Petal petals[] = {
        {&object2, +1, 0}, {&object3, -1, 0}, {&object4, 0, -1}, {&object5, 0, +1}};
    for (const Petal& p : petals)
        turnGrowAndPush(*p.view, angle, scale, p.dx * push, p.dy * push);

    const double heart = static_cast<double>(m / 9);
    rt::send(object6, &UIView::setTransform, CGAffineTransformMakeScale(heart, heart));
}

} // namespace ondaline
