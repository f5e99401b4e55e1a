#include "meter/BarsForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"

namespace ondaline {

double barHeight(int k, double H, float m) {
    // (sign, divisor of H, multiple of m) per bar; a negative sign grows the bar upward.
    struct Row {
        int sign;
        double divisor;
        float multiple;
    };
    static const Row rows[13] = {
        {-1, 25, 1}, {+1, 25, 1}, {-1, 24, 2}, {+1, 24, 2}, {-1, 23, 3}, {+1, 24, 3}, {-1, 24, 4},
        {+1, 25, 3}, {-1, 25, 3}, {+1, 25, 2}, {-1, 25, 2}, {+1, 25, 1}, {-1, 25, 1},
    };
    const Row& r = rows[k];
    double scaled = static_cast<double>(r.multiple * m);
    return r.sign * (H / r.divisor + scaled);
}

void animateBars() {
    double x0 = pageOffsetX0();
    auto bars = elementsOf(Form::bars);
    for (int k = 0; k < 13; ++k) {
        double W = screenWidth(), H = screenHeight();
        rt::send(*bars[k], &UIView::setFrame,
                 CGRectMake(x0 + k * (W / 13), H / 2, W / 13, barHeight(k, H, meter)));
    }
}

} // namespace ondaline
