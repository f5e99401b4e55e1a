// The simulated phone's Settings app, showing one preference pane.
//
// Its list holds one entry per preference-loader file in the device root's
// "/Library/PreferenceLoader/Preferences" (in name order): the file's `entry` dictionary names
// the label and the bundle "/Library/PreferenceBundles/<bundle>.bundle". An entry whose file
// cannot be read or whose bundle is not installed is left out of the list, with one line in the
// system log saying why.
//
// `openEntry(label)` opens an entry's bundle as the phone does: `open(bundleFolder)` reads the
// bundle's Info.plist, loads its executable (CFBundleExecutable) by file name (PaneLoader), makes
// its principal class (NSPrincipalClass) through the runtime (objc_getClass,
// class_createInstance) and shows the controller's view, the list of cells the preference
// framework builds from the pane's specifiers, in a window of the app's own (so the renderer can
// draw it). `open` also takes a pane's library itself, whose class is then "<Name>ListController"
// for the file "<Name>" or "<Name>.so". The app never includes the pane's headers: it reaches
// the pane only through the runtime and the preference framework.
//
// Everything a person does is one run-loop turn that goes through the pane's code exactly as the
// phone's would:
// - `set` moves a switch, picks a list entry or drags a slider: the cell shows the new value, then
//   the specifier's setter is sent to its target with it (for switches the boolean objects
//   NSNumber::yes()/no(); for lists and sliders the setter is the framework's
//   setPreferenceValue:specifier:, unless the specifier file names another).
// - `tap` presses a button or link (its action is sent) or flips a switch (as `set`).
// - `tapAlertButton` answers one of the pane's alerts (UIAlertView::clickButtonAtIndex, which
//   sends the pane alertView:clickedButtonAtIndex:).
// While one of the pane's alerts is on screen the list takes no input, as on the phone: `set` and
// `tap` are refused until the alert is answered.
// After each turn the app runs a respring the pane asked for (HostCommands::runQueued, when the app
// was given the device's commands) and shows a help page the pane presented.
//
// Failures are values: a Status saying what went wrong (no such cell, a value the cell does not
// take, a pane that cannot be loaded). A pane whose methods do not have the encodings the
// framework sends is reported the same way.
#pragma once

#include "device/settings_app/HostCommands.h"
#include "device/settings_app/PaneLoader.h"
#include "platform/foundation/DeviceLayout.h"
#include "platform/preferences/PSListController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIWindow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace settings_app {

// One row of the list as the person sees it.
struct Cell {
    std::string identifier;
    std::string type;  // "group", "switch", "list", "slider", "button", "link", ...
    std::string label; // the cell's title
    std::string value; // "on"/"off", the list entry's value ("circles"), the number; or empty
};

// One entry of the Settings app's list, from a preference-loader file.
struct Entry {
    std::string label;  // "Ondaline"
    std::string bundle; // "OndalinePreferences"
    std::string cell;   // "PSLinkCell"
    std::string detail; // the controller class the entry names
    bool isController = false;
    std::string file;                             // the phone path of the preference-loader file
    [[nodiscard]] std::string bundlePath() const; // "/Library/PreferenceBundles/<bundle>.bundle"
};

// The preference loader's entries and the panes' bundles, where the device's layout keeps them
// (platform/foundation/DeviceLayout.h: under /Library, or under /var/jb on a rootless phone).
inline std::string preferenceLoaderFolder() {
    return std::string(foundation::DeviceLayout::folders().preferenceLoaderEntries);
}
inline std::string preferenceBundlesFolder() {
    return std::string(foundation::DeviceLayout::folders().preferenceBundles);
}

// One of the pane's alerts on screen.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // in index order: the cancel button first
};

// A help page the pane presented.
struct Document {
    std::string path; // on the host, in the pane's bundle
    std::string text;
};

class SettingsApp {
public:
    // `commands`, when given, are the device's command handler (see HostCommands): a respring the
    // pane asks for runs right after the turn that asked. It must outlive the app.
    explicit SettingsApp(HostCommands* commands = nullptr);
    ~SettingsApp(); // closes
    SettingsApp(const SettingsApp&) = delete;
    SettingsApp& operator=(const SettingsApp&) = delete;

    // "OndalinePreferencesListController" for ".../OndalinePreferences.so".
    static std::string controllerClassFor(const std::string& bundlePath);

    // The list as the app shows it now (see the header comment); logs the entries it leaves out
    // unless told not to (the state dump looks without logging).
    [[nodiscard]] std::vector<Entry> readEntries(bool logProblems = true) const;
    // Opens the bundle of the listed entry with this label.
    Status openEntry(const std::string& label);
    // A bundle folder on the host (or a pane's library: see the header comment).
    Status open(const std::string& bundlePath);
    // Takes the pane's alerts and the window off screen, lets go of the controller and unloads the
    // pane. An error when the controller outlived the app (the pane then stays loaded).
    Status close();
    [[nodiscard]] bool isOpen() const { return controller_ != nullptr; }

    // ---- What a person does ----
    Status set(const std::string& identifier, const std::string& value);
    Status tap(const std::string& identifier);
    // Clicks the button with this title on the topmost of the pane's visible alerts that has one.
    Status tapAlertButton(const std::string& title);
    // Closes the help page on screen.
    void back();

    // ---- What is on screen ----
    [[nodiscard]] std::vector<Cell> cells() const;
    [[nodiscard]] std::optional<Cell> cell(const std::string& identifier) const;
    // The pane's visible alerts, topmost last.
    [[nodiscard]] std::vector<Alert> alerts() const;
    [[nodiscard]] const std::optional<Document>& document() const { return document_; }
    [[nodiscard]] UIWindow* window() const { return window_.get(); }
    [[nodiscard]] PSListController* controller() const { return controller_.get(); }

private:
    // One turn of the app: `work` (a Status; a fault of the pane's methods becomes one), then the
    // queued respring and a presented document.
    Status turn(const std::function<Status()>& work);
    Status change(PSSpecifier* specifier, id value);
    [[nodiscard]] std::vector<Ref<UIAlertView>> paneAlerts() const;
    // An alert of the pane is modal: the list takes no input while one is shown.
    [[nodiscard]] Status blockedByAlert() const;
    void showDocument(const std::string& path);

    HostCommands* commands_;
    PaneLoader loader_;
    Ref<PSListController> controller_;
    Ref<UIWindow> window_;
    Ref<UIView> documentView_;
    std::optional<Document> document_;
};

} // namespace settings_app
