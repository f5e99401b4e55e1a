/*
 * Turns the level into one full-width rectangle, with the build, the placements and each tick all
 * going through the same frame function.
 */
#include "meter/FullScreenForm.h"

#include "meter/Elements.h"

namespace ondaline {

CGRect fullScreenFrame(float m, CGSize area, double x0) {
    // Level 10 gives a rise of 110 points, so in an area 568 high the top edge lies at y = 458; a
    // negative level puts it below the bottom edge.
    const double rise = static_cast<double>(11 * m);
    return CGRectMake(x0, area.height - rise, area.width, 2 * area.height);
}

void animateFullScreen(const FormRun& run) {
    rt::send(elementViews[0], &UIView::setFrame,
             fullScreenFrame(run.level, run.area, run.pageOffset));
}

std::vector<ElementShape> fullScreenShapes(const FormBuild& build) {
    return {{fullScreenFrame(build.level, build.screen, 0), std::nullopt}};
}

std::optional<CGRect> fullScreenPlacedFrame(Placement placement, std::size_t, CGRect,
                                            const FormBuild& build) {
    const double pageShift = placement == Placement::companionPage ? build.screen.width : 0;
    return fullScreenFrame(build.level, build.screen, pageShift);
}

} // namespace ondaline
