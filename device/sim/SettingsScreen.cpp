#include "device/sim/SettingsScreen.h"

#include "device/render/ViewScene.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/Foundation.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/ui/UIKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

using foundation::Error;
using foundation::Status;

namespace {
// Where the Settings app's navigation bar ends (below the status bar).
constexpr double kNavigationBarBottom = 64;
} // namespace

SettingsScreen::SettingsScreen(SettingsFamily& settings) : app_(&settings.app) {}

SettingsScreen::~SettingsScreen() = default; // the app stays as it is, for the console

Status SettingsScreen::open(const std::string& bundle) {
    if (isOpen()) return {};
    return bundle.empty() ? app_->openEntry("Ondaline") : app_->open(bundle);
}

void SettingsScreen::close() {
    if (isOpen()) (void)app_->close();
}

void SettingsScreen::back() {
    if (!isOpen()) return;
    if (app_->document() || app_->showsItems())
        app_->back();
    else
        close();
}

Status SettingsScreen::click(CGPoint p) {
    if (!isOpen()) return Error{"the Settings app is not open"};
    // The pane's alert first: it takes every touch while it is shown.
    // The alert window hit-tests the click: a button of the topmost alert, or its dimming view.
    auto alerts = UIAlertView::visibleAlerts();
    if (!alerts.empty()) {
        UIAlertView* alert = alerts.back().get();
        Ref<UIView> hit = UIWindow::hitTestScreen(UIAlertView::alertWindow(), p);
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            if (hit && hit.get() == alert->buttonViewAtIndex(i))
                return app_->tapAlertButton(alert->buttonTitleAtIndex(i));
        return {};
    }
    if (app_->document()) return {}; // a help page: the back key closes it
    UIWindow* window = app_->window();
    if (!window) return {};
    // The navigation bar: its back button, on the left, returns from a list's entries, else
    // leaves the pane.
    if (p.y < kNavigationBarBottom) {
        if (p.x < window->bounds().size.width / 3) back();
        return {};
    }
    Ref<UIView> hit = window->hitTest(p, nullptr);
    PSTableCell* cell = nullptr;
    for (UIView* v = hit.get(); v && !cell; v = v->superview())
        cell = cast<PSTableCell>(v);
    if (!cell || !cell->specifier()) return {};
    PSSpecifier* spec = cell->specifier();
    const std::string id = spec->identifier();
    switch (spec->cellType()) {
    case PSSwitchCell:
    case PSButtonCell:
    case PSLinkCell:
        return app_->tap(id);
    case PSLinkListCell: // opens its entries
    case PSListItemCell: // chooses this entry
        return app_->tap(id);
    case PSSliderCell: {
        auto number = [&](const char* key, double fallback) {
            auto* n = cast<NSNumber>(spec->propertyForKey(key));
            return n ? n->doubleValue() : fallback;
        };
        const double lo = number("min", 0), hi = number("max", 1);
        const CGPoint local = cell->convertPointFromView(p, nullptr);
        const double f = cell->sliderFractionAt(local.x);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", lo + f * (hi - lo));
        return app_->set(id, text);
    }
    default:
        return {};
    }
}

namespace {
// How far the pointer may move between press and release for a click; and a wheel notch.
constexpr double kClickSlop = 8;
constexpr double kWheelStep = 40;
} // namespace

void SettingsScreen::pointerDown(CGPoint p) {
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastAt_ = p;
}

void SettingsScreen::pointerMoved(CGPoint p) {
    if (!pressed_ || !isOpen() || !UIAlertView::visibleAlerts().empty() || app_->document()) return;
    if (!dragging_ && std::hypot(p.x - pressAt_.x, p.y - pressAt_.y) < kClickSlop) return;
    dragging_ = true;
    (void)app_->scroll(lastAt_.y - p.y); // the content follows the finger
    lastAt_ = p;
}

Status SettingsScreen::pointerUp(CGPoint p) {
    if (!pressed_) return {};
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        return {};
    }
    return click(pressAt_);
}

void SettingsScreen::wheel(int rows) {
    if (!isOpen() || !UIAlertView::visibleAlerts().empty() || app_->document()) return;
    (void)app_->scroll(-rows * kWheelStep);
}

void SettingsScreen::appendTo(render::Scene& scene) const {
    if (!isOpen() || !app_->window()) return;
    render::Node back;
    back.frame = CGRectMake(0, 0, scene.size.width, scene.size.height);
    back.background = render::Rgba{0.94, 0.94, 0.96, 1};
    scene.roots.push_back(back);
    render::appendViewTree(app_->window(), scene.roots);
    // The pane's alerts stand in the alert window, above the app as above the lock screen.
    if (!UIAlertView::visibleAlerts().empty())
        render::appendViewTree(UIAlertView::alertWindow(), scene.roots);
}

} // namespace sim
