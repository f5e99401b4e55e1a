#include "lockscreen/ElementPlacement.h"

#include "lockscreen/LockScreenViews.h"
#include "meter/CirclesForm.h"
#include "meter/Companion.h"
#include "meter/FullScreenForm.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"

#include <optional>

namespace ondaline {

Ref<UIView> companionMusicContainer() {
    Ref<UIView> holder =
        msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "timeDateAndMusicContainerView");
    return msgSend<Ref<UIView>>(holder, "musicContainer");
}

Ref<UIView> companionMainScrollView() {
    return msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "mainScrollView");
}

namespace {

enum class Placement { music, page };

CGRect withOrigin(CGRect r, double x, double y) {
    return CGRectMake(x, y, r.size.width, r.size.height);
}

// The frame of element `i` of `form` in a companion placement, or none to keep the built frame.
std::optional<CGRect> companionFrame(Form form, Placement placement, std::size_t i, CGRect built) {
    const double W = screenWidth(), H = screenHeight();
    const float m = meteringRecorder.level;
    const std::int32_t c = circleSize, halfC = circleSize / 2;
    const double pageShift = placement == Placement::page ? W : 0;
    switch (form) {
    case Form::fullScreen:
        return fullScreenFrame(m, CGSizeMake(W, H), pageShift);
    case Form::bars:
    case Form::tdA:
        if (placement == Placement::music) return std::nullopt;
        return CGRectOffset(built, W, 0);
    case Form::circles:
        return circleFrame(i, m, c, CGSizeMake(W, H), pageShift);
    case Form::shifter:
        return placement == Placement::music ? CGRectMake(W / 2, H / 2, halfC, c)
                                             : CGRectMake(1.5 * W, H / 2, halfC, c);
    case Form::lotus:
        if (placement == Placement::music) return std::nullopt;
        return withOrigin(built, 1.5 * W, H / 2);
    case Form::blade:
        return withOrigin(built, placement == Placement::music ? W / 2 : 1.5 * W, H / 2);
    case Form::revolver:
        return placement == Placement::music ? CGRectMake(W / 2, H / 2, c, c)
                                             : CGRectMake(1.5 * W, H / 2, c, c);
    }
    return std::nullopt;
}

} // namespace

void placeForm(Form form) {
    auto elements = elementsOf(form);
    if (!companionEnabled()) {
        if (form == Form::fullScreen)
            rt::send(elementViews[0], &UIView::setFrame,
                     fullScreenFrame(meteringRecorder.level, screenSize(), 0));
        for (auto& e : elements)
            rt::send(lockScreenViews.elementContainer, &UIView::addSubview, e.get());
        return;
    }
    const Placement placement = elementsOnMusicControls() ? Placement::music : Placement::page;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Ref<UIView>& e = elements[i];
        if (auto frame = companionFrame(form, placement, i, rt::send(e, &UIView::frame)))
            rt::send(e, &UIView::setFrame, *frame);
    }
    for (auto& e : elements) {
        Ref<UIView> parent =
            placement == Placement::music ? companionMusicContainer() : companionMainScrollView();
        rt::send(parent, &UIView::addSubview, e.get());
    }
}

} // namespace ondaline
