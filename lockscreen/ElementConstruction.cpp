#include "lockscreen/ElementConstruction.h"

#include "lockscreen/LockScreenViews.h"
#include "meter/BarsForm.h"
#include "meter/FullScreenForm.h"
#include "meter/MeterState.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

#include <optional>
#include <vector>

namespace ondaline {

namespace {

struct ElementShape {
    CGRect frame;
    std::optional<double> cornerRadius; // none for the square forms
};

// Sizes derived from the level and the size unit are formed in single precision, then widened;
// everything else is double precision.
double widen(float v) {
    return static_cast<double>(v);
}

std::vector<ElementShape> shapesOf(Form form) {
    const double W = screenWidth(), H = screenHeight();
    const float m = meteringRecorder.level;
    const std::int32_t c = circleSize, halfC = circleSize / 2;
    std::vector<ElementShape> shapes;
    switch (form) {
    case Form::fullScreen:
        shapes.push_back({fullScreenFrame(m, CGSizeMake(W, H), 0), std::nullopt});
        break;
    case Form::bars:
        for (int k = 0; k < 13; ++k)
            shapes.push_back({CGRectMake(k * W / 13, H / 2, W / 13, barHeight(k, H, m)), {}});
        break;
    case Form::circles: {
        const double plus = widen(c + m), minus = widen(c - m);
        const double rPlus = widen((c + m) / 2), rMinus = widen((c - m) / 2);
        shapes.push_back({CGRectMake(W / 2, H / 2, plus, plus), rPlus});
        shapes.push_back({CGRectMake(W / 2, H / 2, -minus, -minus), rMinus});
        shapes.push_back({CGRectMake(W / 2, H / 2, -minus, minus), rMinus});
        shapes.push_back({CGRectMake(W / 2, H / 2, minus, -minus), rMinus});
        break;
    }
    case Form::shifter:
        for (int i = 0; i < 4; ++i)
            shapes.push_back({CGRectMake(W / 2, H / 2, halfC, c), halfC});
        break;
    case Form::lotus:
        shapes.push_back({CGRectMake(W / 2, H / 2, c, halfC), halfC});
        shapes.push_back({CGRectMake(W / 2, H / 2, c, halfC), halfC});
        shapes.push_back({CGRectMake(W / 2, H / 2, halfC, c), halfC});
        shapes.push_back({CGRectMake(W / 2, H / 2, halfC, c), halfC});
        shapes.push_back({CGRectMake(W / 2, H / 2, c, c), halfC});
        break;
    case Form::blade:
        shapes.push_back({CGRectMake(W / 2, H / 2, W / 15, 1.5 * W / 15), {}});
        shapes.push_back({CGRectMake(W / 2, H / 2, W / 15, 1.5 * W / 15), {}});
        shapes.push_back({CGRectMake(W / 2, H / 2, 1.5 * W / 15, W / 15), {}});
        shapes.push_back({CGRectMake(W / 2, H / 2, 1.5 * W / 15, W / 15), {}});
        break;
    case Form::revolver:
        for (int i = 0; i < 8; ++i)
            shapes.push_back({CGRectMake(W / 2, H / 2, c, c), halfC});
        break;
    case Form::tdA:
        for (int cluster = 0; cluster < 2; ++cluster) {
            shapes.push_back({CGRectMake(W / 2, H / 2, c, c), halfC});
            shapes.push_back({CGRectMake(W / 2 - c, H / 2, c, c), halfC});
            shapes.push_back({CGRectMake(W / 2, H / 2 - c, c, c), halfC});
            shapes.push_back({CGRectMake(W / 2 - c, H / 2 - c, c, c), halfC});
        }
        break;
    }
    return shapes;
}

// The size unit: from the host container's width for the circles, shifter and lotus forms, from
// the screen's for revolver and tdA; the other forms keep the previous value.
void computeCircleSize(Form form) {
    switch (form) {
    case Form::circles:
    case Form::shifter:
    case Form::lotus:
        circleSize = static_cast<std::int32_t>(
            rt::send(lockScreenViews.elementContainer, &UIView::frame).size.width / 14);
        break;
    case Form::revolver:
    case Form::tdA:
        circleSize = static_cast<std::int32_t>(screenWidth() / 14);
        break;
    default:
        break;
    }
}

} // namespace

void buildForm(Form form, id lockScreenView) {
    computeCircleSize(form);
    resolveTintColor();
    CGRect averageUnder = form == Form::bars
                              ? rt::send(lockScreenViews.elementContainer, &UIView::frame)
                              : rt::send(lockScreenViews.foregroundOverlay, &UIView::frame);
    applyAverageColorOverride(lockScreenView, averageUnder);
    const float alpha = prefFloat("visibility");

    auto elements = elementsOf(form);
    auto shapes = shapesOf(form);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Ref<UIView> view = make<UIView>(shapes[i].frame);
        if (shapes[i].cornerRadius) view->layer()->setCornerRadius(*shapes[i].cornerRadius);
        elements[i] = view;
    }
    if (form == Form::shifter || form == Form::lotus)
        for (auto& element : elements)
            element->setCenter(CGPointMake(screenWidth() / 2, screenHeight() / 2));
    for (auto& element : elements) {
        element->setBackgroundColor(tintColor);
        element->setAlpha(alpha);
        element->setUserInteractionEnabled(false);
    }
}

} // namespace ondaline
