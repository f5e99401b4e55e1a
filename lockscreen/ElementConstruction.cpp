#include "lockscreen/ElementConstruction.h"

#include "lockscreen/LockScreenViews.h"
#include "meter/Forms.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

namespace ondaline {

void buildForm(Form form, id lockScreenView) {
    takeSizeUnit(form, rt::send(lockScreenViews.elementContainer, &UIView::frame).size.width);
    resolveTintColor();
    CGRect averageUnder = form == Form::bars
                              ? rt::send(lockScreenViews.elementContainer, &UIView::frame)
                              : rt::send(lockScreenViews.foregroundOverlay, &UIView::frame);
    applyAverageColorOverride(lockScreenView, averageUnder);
    const float alpha = prefFloat("visibility");

    makeElements(form);
    for (auto& element : elementsOf(form)) {
        element->setBackgroundColor(tintColor);
        element->setAlpha(alpha);
        element->setUserInteractionEnabled(false);
    }
}

} // namespace ondaline
