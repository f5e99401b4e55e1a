#include "meter/FullScreenForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"

namespace ondaline {

void animateFullScreen() {
    const double x0 = pageOffsetX0();
    const double W = screenWidth(), H = screenHeight();
    const double rise = static_cast<double>(11 * meter);
    rt::send(object2, &UIView::setFrame, CGRectMake(x0, H - rise, W, 2 * H));
}

} // namespace ondaline
