/*
 * Holds the shared element views and measures the main screen on request.
 */
#include "meter/Elements.h"

namespace ondaline {

std::array<Ref<UIView>, kMaxElements> elementViews;
std::int32_t circleSize = 0;

// The span aliases `elementViews`, so assigning through it replaces the shared view; elementCount
// must not exceed kMaxElements.
std::span<Ref<UIView>> elementsOf(Form form) {
    return std::span<Ref<UIView>>(elementViews.data(), formInfo(form).elementCount);
}

double screenWidth() {
    return UIScreen::mainScreen()->bounds().size.width;
}
double screenHeight() {
    return UIScreen::mainScreen()->bounds().size.height;
}
CGSize screenSize() {
    return UIScreen::mainScreen()->bounds().size;
}

} // namespace ondaline
