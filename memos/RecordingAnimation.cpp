#include "memos/RecordingAnimation.h"

#include "memos/MemoRecorder.h"
#include "meter/BarsForm.h"
#include "meter/BladeForm.h"
#include "meter/Companion.h"
#include "meter/Containers.h"
#include "meter/Elements.h"
#include "meter/Forms.h"
#include "meter/PageOffset.h"
#include "meter/RevolverForm.h"
#include "meter/ShifterForm.h"
#include "meter/TdAForm.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

#include <cstring>

namespace ondaline {

float meter2 = 0.0f;

namespace {

// The container's size, read at each use; zero without a container.
CGSize containerSize() {
    return rt::send(lwallpaper, &UIView::frame).size;
}

float memoPower() {
    return rt::send(recorder2, &AVAudioRecorder::averagePowerForChannel, 0u);
}

// The blade's steps per level band for `object2` .. `object5`: the step divisor, and the turn
// divisor of the three loudest bands (0: no turn).
struct BladeBand {
    float step[4];
    float turn[4];
};
constexpr BladeBand kBladeBands[7] = {
    {{2, 3, 4, 4}, {1, 1, 1, 1}},     {{3, 4, 5, 5}, {1, 1, 2, 2}}, {{4, 5, 6, 6}, {1, 1, 3, 3}},
    {{5, 6, 7, 7}, {0, 0, 0, 0}},     {{7, 8, 9, 9}, {0, 0, 0, 0}}, {{9, 10, 11, 11}, {0, 0, 0, 0}},
    {{10, 11, 12, 12}, {0, 0, 0, 0}},
};
constexpr int kBladeDirection[4][2] = {{0, -1}, {0, +1}, {+1, 0}, {-1, 0}};

// The blade's element step with the container's edges: x ≤ Xb, x ≥ Xb + Lw, y ≤ 0, y ≥ Lh.
void blade(float m, CGSize L) {
    const double xb = static_cast<double>(static_cast<std::int32_t>(pageOffsetX0()));
    auto blades = elementsOf(Form::blade);
    for (std::size_t i = 0; i < blades.size(); ++i) {
        Ref<UIView>& view = *blades[i];
        const CGRect shown = rt::send(
            rt::send(rt::send(view, &UIView::layer), &CALayer::presentationLayer), &CALayer::frame);
        const double x = shown.origin.x, y = shown.origin.y;
        const double e = static_cast<double>(i == 0 ? m / 3 : m / 2);
        if (x <= xb) {
            rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(e, 0));
        } else if (x >= xb + L.width) {
            rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(-e, 0));
        } else if (y <= 0) {
            rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(0, e));
        } else if (y >= L.height) {
            rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(0, -e));
        } else {
            const BladeBand& band = kBladeBands[bladeBand(m)];
            const double step = static_cast<double>(m / band.step[i]);
            rt::send(view, &UIView::setTransform,
                     CGAffineTransformTranslate(rt::send(view, &UIView::transform),
                                                kBladeDirection[i][0] * step,
                                                kBladeDirection[i][1] * step));
            if (const float turn = band.turn[i]; turn != 0)
                rt::send(view, &UIView::setTransform,
                         CGAffineTransformRotate(rt::send(view, &UIView::transform),
                                                 static_cast<double>(m / turn)));
        }
    }
}

void lotus(float m) {
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    turnGrowAndPush(object2, angle, scale, push, 0);
    turnGrowAndPush(object3, angle, scale, -push, 0);
    turnGrowAndPush(object4, angle, scale, 0, -push);
    turnGrowAndPush(object5, angle, scale, 0, push);
    const double heart = static_cast<double>(m / 9);
    rt::send(object6, &UIView::setTransform, CGAffineTransformMakeScale(heart, heart));
}

void shifter(float m) {
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    turnGrowAndPush(object2, angle, scale, push, 0);
    turnGrowAndPush(object3, -angle, scale, push, 0);
    turnGrowAndPush(object4, angle, scale, -push, 0);
    turnGrowAndPush(object5, -angle, scale, -push, 0);
}

void fullScreen(float m, CGSize L) {
    const double rise = static_cast<double>(-11 * m);
    rt::send(object2, &UIView::setFrame,
             CGRectMake(pageOffsetX0(), L.height + rise, L.width, 2 * L.height));
}

void bars(float m, CGSize L) {
    const double x0 = pageOffsetX0();
    auto elements = elementsOf(Form::bars);
    for (int k = 0; k < 13; ++k)
        rt::send(*elements[static_cast<std::size_t>(k)], &UIView::setFrame,
                 CGRectMake(x0 + k * (L.width / 13), L.height * 0.5, L.width / 13,
                            barHeight(k, L.height, m)));
}

void circles(float m, CGSize L) {
    const std::int32_t c = circleSize;
    auto elements = elementsOf(Form::circles);
    const double radius = static_cast<double>((c + 5 * m) / 2);
    for (auto* circle : elements)
        rt::send(rt::send(*circle, &UIView::layer), &CALayer::setCornerRadius, radius);
    const double s = static_cast<double>(5 * m + c), dm = static_cast<double>(m);
    const double cx = pageOffsetX0() + L.width * 0.5, cy = L.height * 0.5;
    static const int quarters[4][2] = {{+1, +1}, {-1, -1}, {-1, +1}, {+1, -1}};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const int sx = quarters[i][0], sy = quarters[i][1];
        rt::send(*elements[i], &UIView::setFrame,
                 CGRectMake(cx + sx * dm, cy + sy * dm, sx * s, sy * s));
    }
}

// The recording-time branch of a form of the tick's table.
void runBranch(const char* form, float m) {
    const std::string_view f = form;
    if (f == "revolver")
        animateRevolverAt(m);
    else if (f == "blade")
        blade(m, containerSize());
    else if (f == "lotus")
        lotus(m);
    else if (f == "shifter")
        shifter(m);
    else if (f == "fullScreen")
        fullScreen(m, containerSize());
    else if (f == "bars")
        bars(m, containerSize());
    else if (f == "circles")
        circles(m, containerSize());
    else if (f == "tdA")
        animateTdAAt(m);
}

} // namespace

void checkPeak2(id, SEL) {
    loadPreferences();
    rt::send(recorder2, &AVAudioRecorder::updateMeters);
    updateFormFlags();
    meter2 = memoPower() + kBaseLevelOffset;
    for (const FormStep& form : formsInTickOrder()) {
        if (!*form.flag) continue;
        if (form.levelOffset) meter2 = memoPower() + *form.levelOffset;
        runBranch(form.name, meter2);
    }
}

} // namespace ondaline
