#include "meter/Elements.h"

#include "settings/FormFlags.h"

namespace ondaline {

Ref<UIView> object2, object3, object4, object5, object6, object7, object8, object9, object10,
    object11, object12, object13, object14;
std::int32_t circleSize = 0;

const std::array<Ref<UIView>*, 13>& elementSlots() {
    static const std::array<Ref<UIView>*, 13> slots = {
        &object2, &object3,  &object4,  &object5,  &object6,  &object7,  &object8,
        &object9, &object10, &object11, &object12, &object13, &object14,
    };
    return slots;
}

std::size_t elementCount(Form form) {
    switch (form) {
    case Form::fullScreen:
        return 1;
    case Form::bars:
        return 13;
    case Form::circles:
        return 4;
    case Form::shifter:
        return 4;
    case Form::lotus:
        return 5;
    case Form::blade:
        return 4;
    case Form::revolver:
        return 8;
    case Form::tdA:
        return 8;
    }
    return 0;
}

std::span<Ref<UIView>* const> elementsOf(Form form) {
    return std::span<Ref<UIView>* const>(elementSlots().data(), elementCount(form));
}

std::span<const Form> formsInCreationOrder() {
    static const Form order[] = {Form::fullScreen, Form::bars,  Form::circles,  Form::shifter,
                                 Form::lotus,      Form::blade, Form::revolver, Form::tdA};
    return order;
}

bool isFlagged(Form form) {
    switch (form) {
    case Form::fullScreen:
        return fScreenForm;
    case Form::bars:
        return barsForm;
    case Form::circles:
        return circleForm;
    case Form::shifter:
        return shifterForm;
    case Form::lotus:
        return lotusForm;
    case Form::blade:
        return bladeForm;
    case Form::revolver:
        return revolverForm;
    case Form::tdA:
        return tdA;
    }
    return false;
}

double screenWidth() {
    return UIScreen::mainScreen()->bounds().size.width;
}
double screenHeight() {
    return UIScreen::mainScreen()->bounds().size.height;
}

} // namespace ondaline
