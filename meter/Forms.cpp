#include "meter/Forms.h"

#include "meter/BarsForm.h"
#include "meter/BladeForm.h"
#include "meter/CirclesForm.h"
#include "meter/Elements.h"
#include "meter/FullScreenForm.h"
#include "meter/LotusForm.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"
#include "meter/RevolverForm.h"
#include "meter/ShifterForm.h"
#include "meter/TdAForm.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

namespace ondaline {

namespace {

constexpr FormUnit kFullScreen{SizeUnitFrom::earlierBuild, fullScreenShapes, fullScreenPlacedFrame,
                               animateFullScreen};
constexpr FormUnit kBars{SizeUnitFrom::earlierBuild, barsShapes, barsPlacedFrame, animateBars};
constexpr FormUnit kCircles{SizeUnitFrom::containerWidth, circlesShapes, circlesPlacedFrame,
                            animateCircles};
constexpr FormUnit kShifter{SizeUnitFrom::containerWidth, shifterShapes, shifterPlacedFrame,
                            animateShifter};
constexpr FormUnit kLotus{SizeUnitFrom::containerWidth, lotusShapes, lotusPlacedFrame,
                          animateLotus};
constexpr FormUnit kBlade{SizeUnitFrom::earlierBuild, bladeShapes, bladePlacedFrame, animateBlade};
constexpr FormUnit kRevolver{SizeUnitFrom::screenWidth, revolverShapes, revolverPlacedFrame,
                             animateRevolver};
constexpr FormUnit kTdA{SizeUnitFrom::screenWidth, tdAShapes, tdAPlacedFrame, animateTdA};

// What building and placing sees now.
FormBuild currentBuild() {
    return {screenSize(), meteringRecorder.level, circleSize};
}

} // namespace

const FormUnit& formUnit(Form form) {
    // The switch names every form of the list (settings/FormList.h): a form added there without
    // its unit is a warning, and the build treats warnings as errors.
    switch (form) {
    case Form::fullScreen:
        return kFullScreen;
    case Form::bars:
        return kBars;
    case Form::circles:
        return kCircles;
    case Form::shifter:
        return kShifter;
    case Form::lotus:
        return kLotus;
    case Form::blade:
        return kBlade;
    case Form::revolver:
        return kRevolver;
    case Form::tdA:
        return kTdA;
    }
    return kBars;
}

void takeSizeUnit(Form form, double containerWidth) {
    switch (formUnit(form).sizeUnit) {
    case SizeUnitFrom::containerWidth:
        circleSize = static_cast<std::int32_t>(containerWidth / 14);
        break;
    case SizeUnitFrom::screenWidth:
        circleSize = static_cast<std::int32_t>(screenWidth() / 14);
        break;
    case SizeUnitFrom::earlierBuild:
        break;
    }
}

void makeElements(Form form) {
    auto elements = elementsOf(form);
    const std::vector<ElementShape> shapes = formUnit(form).shapes(currentBuild());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Ref<UIView> view = make<UIView>(shapes[i].frame);
        if (shapes[i].cornerRadius) view->layer()->setCornerRadius(*shapes[i].cornerRadius);
        elements[i] = view;
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (shapes[i].centredOnScreen)
            elements[i]->setCenter(CGPointMake(screenWidth() / 2, screenHeight() / 2));
}

std::optional<CGRect> placedFrame(Form form, Placement placement, std::size_t i, CGRect built) {
    return formUnit(form).placedFrame(placement, i, built, currentBuild());
}

void animateForm(Form form, const FormRun& run) {
    formUnit(form).animate(run);
}

void runFormTick(LevelRecorder& source, CGSize area) {
    loadPreferences();
    // averagePower returns what this refresh measured, so it has to come before the first level is
    // computed.
    rt::send(source.recorder, &AVAudioRecorder::updateMeters);
    updateFormFlags();
    source.level = source.averagePower() + kBaseLevelOffset;
    const double pageOffset = pageOffsetX0();
    for (Form form : kTickOrder) {
        if (!formFlag(form)) continue;
        // An offset replaces the level instead of adding to it: at -30 dB the base level is 12, an
        // offset of 50 makes it 20, and a following form without an offset also gets 20.
        if (const auto offset = formInfo(form).levelOffset)
            source.level = source.averagePower() + *offset;
        animateForm(form, {source.level, area, pageOffset});
    }
}

} // namespace ondaline
