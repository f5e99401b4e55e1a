#include "meter/RevolverForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"

namespace ondaline {

void animateRevolver() {
    animateRevolverAt(meter);
}

void animateRevolverAt(float m) {
    struct Chamber {
        Ref<UIView>* view;
        float multiple;
    };
    // In the order the form walks them: the last element first.
    const Chamber chambers[] = {{&object9, 4.5f}, {&object8, 4.0f}, {&object7, 3.5f},
                                {&object6, 3.0f}, {&object5, 2.5f}, {&object4, 2.0f},
                                {&object3, 1.5f}, {&object2, 1.0f}};
    for (const Chamber& ch : chambers)
        rt::send(*ch.view, &UIView::setTransform,
                 CGAffineTransformMakeRotation(static_cast<double>(ch.multiple * m)));
    for (const Chamber& ch : chambers)
        rt::send(*ch.view, &UIView::setTransform,
                 CGAffineTransformTranslate(rt::send(*ch.view, &UIView::transform), 0,
                                            static_cast<double>(ch.multiple * m)));
}

} // namespace ondaline
