#include "lockscreen/ElementPlacement.h"

#include "lockscreen/LockScreenViews.h"
#include "meter/Companion.h"
#include "meter/Forms.h"
#include "meter/PageOffset.h"

namespace ondaline {

Ref<UIView> companionMusicContainer() {
    Ref<UIView> holder =
        msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "timeDateAndMusicContainerView");
    return msgSend<Ref<UIView>>(holder, "musicContainer");
}

Ref<UIView> companionMainScrollView() {
    return msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "mainScrollView");
}

void placeForm(Form form) {
    auto elements = elementsOf(form);
    const Placement placement = !companionEnabled()         ? Placement::host
                                : elementsOnMusicControls() ? Placement::companionMusic
                                                            : Placement::companionPage;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Ref<UIView>& e = elements[i];
        if (auto frame = placedFrame(form, placement, i, rt::send(e, &UIView::frame)))
            rt::send(e, &UIView::setFrame, *frame);
    }
    for (auto& e : elements) {
        Ref<UIView> parent = placement == Placement::host ? lockScreenViews.elementContainer
                             : placement == Placement::companionMusic ? companionMusicContainer()
                                                                      : companionMainScrollView();
        rt::send(parent, &UIView::addSubview, e.get());
    }
}

} // namespace ondaline
