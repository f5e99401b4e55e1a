// The Settings app in the live window: the `p` key opens it with the Ondaline pane over the lock
// screen, and the window then shows the app's window and sends the mouse to its cells.
//
// A click is read the way a finger on the phone's list would be: the cell under it is found by
// hit testing the app's window, and what the cell is decides the action through the app's own
// operations (settings_app::SettingsApp), so the pane's code runs exactly as for a script:
// a switch flips, a list opens its entries (where a click chooses one, and the navigation bar's
// back button or the back key returns), a slider takes the value at the click's position along
// its track, a button or link is pressed. A drag and the wheel scroll the list. The pane's alerts
// are answered with `tapAlertButton`, so a respring the pane asks for restarts the host right
// after the click.
#pragma once

#include "device/render/Scene.h"
#include "device/sim/SettingsFamily.h"

#include <string>

namespace sim {

class SettingsScreen {
public:
    // The window shows the phone's one Settings app, open from here or from the console.
    explicit SettingsScreen(SettingsFamily& settings);
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // Opens the Settings entry "Ondaline" that the installed package put in the device root (or
    // the bundle `bundle`); the message says why it could not.
    foundation::Status open(const std::string& bundle = "");
    void close();
    [[nodiscard]] bool isOpen() const { return app_->isOpen(); }

    // A click at a point of the screen; the message says what could not be done.
    foundation::Status click(CGPoint point);
    // The mouse as a finger on the list: a press and release that stay within a few points of
    // each other is a click (at the press); a drag scrolls the list with the pointer.
    void pointerDown(CGPoint point);
    void pointerMoved(CGPoint point);
    foundation::Status pointerUp(CGPoint point);
    // The wheel scrolls the list, a few rows a notch (rows positive: away from the user, up).
    void wheel(int rows);
    // Back: closes a help page or a list's entries, else the app.
    void back();

    // The app's window and its alerts, as the screen shows them.
    void appendTo(render::Scene& scene) const;

private:
    settings_app::SettingsApp* app_;
    bool pressed_ = false;
    bool dragging_ = false;
    CGPoint pressAt_;
    CGPoint lastAt_;
};

} // namespace sim
