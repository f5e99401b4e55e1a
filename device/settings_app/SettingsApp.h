// The simulated phone's Settings app, showing one preference pane.
//
// Its list holds one entry per preference-loader file in the device root's
// "/Library/PreferenceLoader/Preferences" (in name order), read through the platform's one
// property-list reader in whatever encoding it is written: the file's `entry` dictionary names
// the label and the bundle "/Library/PreferenceBundles/<bundle>.bundle" (a plain name, never a
// path). `isController` is read as the phone reads it: a boolean, a number, or a string such as
// "1", "YES" or "true" (NSString::boolValue). A file that carries its own `items` array beside its
// entry is a pane without code: it needs no bundle, and opening it shows a list of those items
// (titled by the file's `title`). An entry whose file cannot be read, that has no label, or whose
// bundle is not installed is left out of the list, with one line in the system log saying why.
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
// A bundle's executable is loaded only from inside its bundle, as the hooking framework's loader
// requires of its add-ons: CFBundleExecutable is a plain relative name (no "..", no absolute
// path), the file it names, with every link followed, lies inside the bundle folder, and it is a
// regular file (a FIFO or a device would make dlopen wait for ever). Anything else is refused
// with a message, and nothing is loaded.
//
// `preview` shows a pane without running any of its code, the way a developer checks one without
// a phone: a specifier file, or a bundle folder whose specifier file is found from its Info.plist
// (see SpecifierFile.h), is shown by the framework's own list controller.
//
// Everything a person does is one run-loop turn that goes through the pane's code exactly as the
// phone's would:
// - `set` moves a switch, picks a list entry or drags a slider: the cell shows the new value, then
//   the specifier's setter is sent to its target with it (for switches the boolean objects
//   NSNumber::yes()/no(); for lists and sliders the setter is the framework's
//   setPreferenceValue:specifier:, unless the specifier file names another).
// - `tap` presses a button or link (its action is sent) or flips a switch (as `set`); on a list
//   cell it opens the list's entries (PSListItemsController), where a `tap` on an entry's title
//   chooses it; `back` returns to the pane. While the entries are shown, `set` is refused.
// The app's window shows a navigation bar above the list, titled by the pane's title (the
// specifier file's or the entry's), and the list below it scrolls (`scroll`).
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
#include "platform/preferences/PSListItemsController.h"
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
    std::string footer; // a group's footerText
};

// One entry of the Settings app's list, from a preference-loader file.
struct Entry {
    std::string label;  // "Ondaline"
    std::string bundle; // "OndalinePreferences"
    std::string cell;   // "PSLinkCell"
    std::string detail; // the controller class the entry names
    bool isController = false;
    std::string file; // the phone path of the preference-loader file
    // A pane without code: the file's own items (null when it has none) and its title.
    Ref<NSArray> items;
    std::string title;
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
    // A specifier file or a bundle folder on the host, shown without the bundle's code.
    Status preview(const std::string& path);
    // Takes the pane's alerts and the window off screen, lets go of the controller and unloads the
    // pane. An error when the controller outlived the app (the pane then stays loaded).
    Status close();
    [[nodiscard]] bool isOpen() const { return controller_ != nullptr; }

    // ---- What a person does ----
    Status set(const std::string& identifier, const std::string& value);
    Status tap(const std::string& identifier);
    // Clicks the button with this title on the topmost of the pane's visible alerts that has one.
    Status tapAlertButton(const std::string& title);
    // Closes the help page on screen, else the list's entries.
    void back();
    // Scrolls the list by `points` (down for positive), as a finger's drag or the wheel does; the
    // list stops at its top and bottom. An error when no pane is shown.
    Status scroll(double points);
    // How far the list is scrolled down, and how far it can be.
    [[nodiscard]] double scrollOffset() const;
    [[nodiscard]] double scrollRange() const;

    // ---- What is on screen ----
    [[nodiscard]] std::vector<Cell> cells() const;
    // The list's entries when a list cell opened them ("checked" the chosen one), and that cell's
    // identifier; empty when none is shown.
    [[nodiscard]] std::vector<Cell> itemCells() const;
    [[nodiscard]] std::string itemsFor() const;
    [[nodiscard]] bool showsItems() const { return items_ != nullptr; }
    // Lays the window out again for the main screen's size (after the screen changes).
    void layoutScreen();
    [[nodiscard]] std::optional<Cell> cell(const std::string& identifier) const;
    // The pane's visible alerts, topmost last.
    [[nodiscard]] std::vector<Alert> alerts() const;
    [[nodiscard]] const std::optional<Document>& document() const { return document_; }
    [[nodiscard]] UIWindow* window() const { return window_.get(); }
    [[nodiscard]] PSListController* controller() const { return controller_.get(); }
    // The title of the list shown: a specifier file's or code-less entry's "title"; empty for a
    // pane with code.
    [[nodiscard]] const std::string& title() const { return title_; }

private:
    // One turn of the app: `work` (a Status; a fault of the pane's methods becomes one), then the
    // queued respring and a presented document.
    Status turn(const std::function<Status()>& work);
    // Shows `controller` (made by the caller) in the app's window; the specifiers it shows are
    // its own or, for a pane without code, `specifiers` given here.
    Status show(Ref<PSListController> controller, NSArray* specifiers, const std::string& title);
    Status change(PSSpecifier* specifier, id value);
    [[nodiscard]] std::vector<Ref<UIAlertView>> paneAlerts() const;
    // An alert of the pane is modal: the list takes no input while one is shown.
    [[nodiscard]] Status blockedByAlert() const;
    void showDocument(const std::string& path);
    void openItems(PSSpecifier* specifier);
    void closeItems();
    void showBar();
    [[nodiscard]] UIScrollView* shownList() const; // the entries' list, else the pane's

    HostCommands* commands_;
    PaneLoader loader_;
    Ref<PSListController> controller_;
    Ref<UIWindow> window_;
    Ref<UIView> documentView_;
    Ref<PSListItemsController> items_; // the entries a list cell opened
    Ref<UIView> bar_;                  // the navigation bar, its title and back button
    Ref<UILabel> barTitle_;
    Ref<UILabel> barBack_;
    std::string shown_; // the pane's executable, entry file or specifier file
    // The refusal of a second open: names the shown pane by its file name (its full path is a
    // host folder the script writer never chose), and says what to do.
    [[nodiscard]] Error alreadyOpen() const;
    std::string title_; // the list's title, from the specifier or entry file
    std::optional<Document> document_;
};

} // namespace settings_app
