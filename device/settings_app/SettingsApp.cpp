/*
 * Runs one preference pane at a time in a simulated Settings app: it finds the installed entries,
 * opens a pane from a bundle, a library or a specifier file, and carries out what a person does to
 * it. Every way of opening ends in show(), which builds the window and navigation bar around the
 * pane's controller. Input then goes through turn(), which does the work in a run-loop turn and
 * afterwards runs a queued restart and shows a document the pane presented. An items list or a
 * document lies over the pane until back() removes it. close() must release every reference to the
 * controller before the pane's library can be unloaded.
 */
#include "device/settings_app/SettingsApp.h"

#include "device/settings_app/CellInput.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/preferences/PaneBundle.h"
#include "platform/preferences/SpecifierFile.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <filesystem>

namespace settings_app {

namespace {

// The limit handed to the read of a presented document: 1 << 20 is 1,048,576.
constexpr std::size_t kMaxDocumentSize = 1 << 20;
// The status bar, and the navigation bar below it, at the top of the app's screen.
constexpr double kStatusBarHeight = 20;
constexpr double kBarBottom = 64;

Status noPane() {
    return Error{"the Settings app shows no pane (settings open first)"};
}

} // namespace

// The commands are borrowed and may be null, in which case turn() runs no queued restart;
// otherwise they must outlive this object.
SettingsApp::SettingsApp(HostCommands* commands) : commands_(commands) {}

SettingsApp::~SettingsApp() {
    (void)close(); // nobody is left to hear about a failure
}

std::string SettingsApp::controllerClassFor(const std::string& bundlePath) {
    // The fallback for a pane given as a bare library, which has no Info.plist to name its class:
    // "/tmp/Demo.dylib" gives "DemoListController".
    return std::filesystem::path(bundlePath).stem().string() + "ListController";
}

std::string Entry::bundlePath() const {
    return preferenceBundlesFolder() + "/" + bundle + ".bundle";
}

// ---- The list ----

namespace {

// A missing key and a value that is not a string both give "", so callers need only test for
// empty.
std::string stringValue(const NSDictionary& d, const char* key) {
    auto* text = cast<NSString>(d.objectForKey(key));
    return text ? text->string() : std::string();
}

// A bundle's name in an entry: one path component, so that the bundle is a folder of the
// preference bundles' folder.
bool isPlainName(const std::string& name) {
    // bundlePath() pastes the name into a path, so a slash or ".." could lead to another folder,
    // and a NUL would end the path early in calls that take C strings.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// As the phone's NSNumber and NSString boolValue read it: true, 1, "1", "YES", "true", ...
bool boolValueOf(const NSObject* value) {
    return preferences::switchIsOn(value);
}

// The bundle's Info.plist on the host; null when it cannot be read.
Ref<NSDictionary> bundleInfo(const std::filesystem::path& bundle) {
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(bundle / "Info.plist", bytes, foundation::plist::kMaxFileSize) !=
        foundation::file::ReadStatus::Ok)
        return {};
    // The cast makes a property list whose root is not a dictionary count as unreadable too.
    return cast<NSDictionary>(foundation::plist::parse(bytes));
}

} // namespace

// Reads the folder afresh on each call, so entries added or removed since the last one are
// noticed. A bad entry is left out, with a log line if asked for, and does not stop the others.
std::vector<Entry> SettingsApp::readEntries(bool logProblems) const {
    auto logSettings = [logProblems](const std::string& text) {
        if (logProblems) foundation::SystemLog::shared().write("Settings: " + text);
    };
    std::vector<std::string> names;
    std::error_code ec;
    const auto folder = foundation::DeviceRoot::resolve(preferenceLoaderFolder());
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the names found so far are used, possibly none.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".plist") names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting by file name gives a stable list and decides which
    // of two entries with the same label openEntry() finds first. The comparison is by character
    // code, so "B.plist" comes before "a.plist".
    std::sort(names.begin(), names.end());
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        Entry e;
        e.file = preferenceLoaderFolder() + "/" + name;
        Ref<NSDictionary> root = NSDictionary::dictionaryWithContentsOfFile(e.file);
        auto* entry = root ? cast<NSDictionary>(root->objectForKey("entry")) : nullptr;
        if (!entry) {
            logSettings("left out " + e.file +
                        ": it is not a property list with an entry "
                        "dictionary");
            continue;
        }
        e.label = stringValue(*entry, "label");
        e.bundle = stringValue(*entry, "bundle");
        e.cell = stringValue(*entry, "cell");
        e.detail = stringValue(*entry, "detail");
        e.isController = boolValueOf(entry->objectForKey("isController"));
        e.items = cast<NSArray>(root->objectForKey("items"));
        e.title = stringValue(*root, "title");
        if (e.label.empty()) {
            logSettings("left out " + e.file + ": its entry has no label");
            continue;
        }
        // Items take precedence: an entry with both items and a bundle is listed without the
        // bundle being checked, and openEntry() shows its items.
        if (e.items) { // specifiers only: no bundle to find
            entries.push_back(std::move(e));
            continue;
        }
        if (e.bundle.empty()) {
            logSettings("left out " + e.file + ": its entry names no bundle and has no items");
            continue;
        }
        if (!isPlainName(e.bundle)) {
            logSettings("left out \"" + e.label + "\" (" + e.file + "): its bundle \"" + e.bundle +
                        "\" is not a plain name");
            continue;
        }
        if (!std::filesystem::is_directory(foundation::DeviceRoot::resolve(e.bundlePath()), ec)) {
            logSettings("left out \"" + e.label + "\" (" + e.file + "): its bundle " +
                        e.bundlePath() + " is not installed");
            continue;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Opens the first entry with exactly this label. An entry with items gets a controller made here
// and loads no library; any other goes to open() as a bundle.
Status SettingsApp::openEntry(const std::string& label) {
    for (const Entry& e : readEntries()) {
        if (e.label != label) continue;
        if (!e.items) {
            // A link may not carry the bundle out of the device root.
            const std::filesystem::path folder = foundation::DeviceRoot::resolve(e.bundlePath());
            if (!preferences::isInsideFolder(folder, foundation::DeviceRoot::get()))
                return Error{"the pane is not loaded: its bundle " + e.bundlePath() +
                        " leads out of the device root"};
            // open() looks at the host's file system directly, so it is given the resolved folder
            // and not the phone's path.
            return open(folder.string());
        }
        if (isOpen()) return alreadyOpen();
        // The framework's own controller shows the entry's items; their actions and setters have
        // that controller as their target.
        Ref<PSListController> controller = make<PSListController>();
        // An item that yields no specifier is left out, and the rest of the list is still shown.
        Ref<NSMutableArray> list = make<NSMutableArray>();
        for (const Ref<NSObject>& item : *e.items)
            if (Ref<PSSpecifier> s = preferences::specifierFromItem(cast<NSDictionary>(item.get()),
                                                                    controller, e.file))
                list->addObject(s.get());
        shown_ = e.file;
        return show(controller, list, e.title.empty() ? e.label : e.title);
    }
    return Error{"the Settings app lists no entry \"" + label +
            "\" (is its package installed? see the system log)"};
}

// ---- Opening and closing ----

Error SettingsApp::alreadyOpen() const {
    return Error{"the Settings app is open already (it shows the pane " +
                 std::filesystem::path(shown_).filename().string() + "): settings close first"};
}

// Takes a bundle folder, whose Info.plist names both the executable and the class, or a library
// file, whose class name comes from its file name. A path that does not exist passes both checks
// here and is left to the loader, whose failure is returned.
Status SettingsApp::open(const std::string& bundlePath) {
    if (isOpen()) return alreadyOpen();
    std::string executable = bundlePath;
    std::string className = controllerClassFor(bundlePath);
    std::error_code ec;
    if (std::filesystem::is_directory(bundlePath, ec)) {
        Ref<NSDictionary> info = bundleInfo(bundlePath);
        const std::string name = info ? stringValue(*info, "CFBundleExecutable") : "";
        className = info ? stringValue(*info, "NSPrincipalClass") : "";
        if (name.empty() || className.empty())
            return Error{"the bundle " + bundlePath +
                    " has no Info.plist naming CFBundleExecutable and NSPrincipalClass"};
        // The name comes from the bundle's own Info.plist, so the path it leads to is checked
        // before anything is loaded from it.
        foundation::Expected<std::filesystem::path> inside =
            preferences::bundleExecutable(bundlePath, name);
        if (!inside) return Error{"the pane is not loaded: " + inside.error()};
        executable = inside->string();
    } else if (const auto there = std::filesystem::status(bundlePath, ec);
               std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
        // dlopen would wait for ever on a FIFO.
        return Error{"the pane " + bundlePath + " is not a bundle folder or a regular file"};
    }
    // Loading must come before the class lookup, because the library's initialiser is what
    // registers the controller class.
    if (Status s = loader_.load(executable); !s) return s;
    Class cls = objc_getClass(className.c_str());
    Ref<PSListController> controller = cast<PSListController>(class_createInstance(cls));
    // The cast also gives null for an instance of some other class. The library is unloaded again,
    // since no pane will be shown from it.
    if (!controller) {
        (void)loader_.unload();
        return Error{"the pane " + executable + " registers no list controller " + className};
    }
    shown_ = executable;
    // No specifiers and no title are given: the pane's controller supplies its own, and show()
    // falls back to the controller's title.
    return show(controller, nullptr, "");
}

Status SettingsApp::preview(const std::string& path) {
    if (isOpen()) return alreadyOpen();
    std::error_code ec;
    std::filesystem::path file = path;
    if (std::filesystem::is_directory(path, ec)) {
        foundation::Expected<std::filesystem::path> found = preferences::bundleSpecifierFile(path);
        if (!found) return Error{found.error()};
        file = *found;
    } else if (!std::filesystem::is_regular_file(path, ec)) {
        return Error{path + " is not a specifier file or a bundle folder"};
    }
    // This read checks the file and supplies the title; the specifiers are made separately by
    // loadSpecifierFile, with the new controller as their target.
    Ref<NSDictionary> root = preferences::readSpecifierFile(file);
    if (!root)
        return Error{file.string() +
                " is not a specifier file (a dictionary with an \"items\" array)"};
    Ref<PSListController> controller = make<PSListController>();
    Ref<NSMutableArray> list = preferences::loadSpecifierFile(file, controller);
    shown_ = file.string();
    return show(controller, list, stringValue(*root, "title"));
}

// The common end of every way to open. A null specifiers argument leaves the list to the
// controller, and an empty title leaves the name to it.
Status SettingsApp::show(Ref<PSListController> controller, NSArray* specifiers,
                         const std::string& title) {
    controller_ = std::move(controller);
    // This has to precede setRootViewController, which loads the view and with it the list.
    if (specifiers) controller_->setSpecifiers(specifiers);
    Status status = turn([&]() -> Status {
        window_ = make<UIWindow>();
        window_->setRootViewController(controller_); // loads the view: loadView, specifiers
        // The navigation bar names the pane: the entry's or the specifier file's title.
        title_ = !title.empty() ? title : controller_->title();
        bar_ = make<UIView>();
        bar_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1).get());
        barTitle_ = make<UILabel>();
        barTitle_->setFont(UIFont::boldSystemFontOfSize(17).get());
        barTitle_->setTextAlignment(NSTextAlignmentCenter);
        barBack_ = make<UILabel>();
        barBack_->setTextColor(UIColor::colorWithRed(0, 0.48, 1, 1).get());
        barBack_->setFont(UIFont::systemFontOfSize(16).get());
        bar_->addSubview(barTitle_.get());
        bar_->addSubview(barBack_.get());
        window_->addSubview(bar_.get());
        showBar();
        layoutScreen();
        window_->setHidden(false);
        window_->layoutIfNeeded();
        return {};
    });
    // The turn fails if building the screen throws a message error or if a restart queued during
    // it fails. The half-built screen is then closed, and a failure to close is added to the first
    // error.
    if (!status) {
        Status closed = close();
        status.add(closed);
    }
    return status;
}

// Takes the screen apart in a fixed order: alerts, document, items list, window, then the
// references, and the library last. It does nothing when no pane is open, so the destructor can
// call it at any time.
Status SettingsApp::close() {
    if (!isOpen()) return {};
    // A plain run-loop turn and not turn(): while closing, no queued restart is run from here and
    // no document is brought up.
    NSRunLoop::mainRunLoop()->perform([&] {
        // The app's alerts leave the screen with it; nobody answers them.
        for (const Ref<UIAlertView>& alert : paneAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        // back() removes one layer only. With a document over an items list it removes the
        // document and closeItems() the list; with the list alone, back() closes it and
        // closeItems() finds nothing left.
        back();
        closeItems();
        window_->setRootViewController(nullptr);
        window_->setHidden(true);
    });
    // The weak reference is taken before the strong one is dropped. If it still points to
    // something afterwards, the controller is alive, and unloading would remove the code its
    // methods run in, so the library stays.
    Weak<PSListController> gone = controller_.get();
    controller_.reset();
    window_.reset();
    bar_.reset();
    barTitle_.reset();
    barBack_.reset();
    if (gone)
        return Error{"the pane's controller outlived the Settings app (something still holds it); the "
                "pane " +
                shown_ + " stays loaded"};
    // Cleared only on this path, because the error above still needs the name.
    shown_.clear();
    title_.clear();
    return loader_.unload();
}

// ---- What a person does ----

Status SettingsApp::turn(const std::function<Status()>& work) {
    Status status;
    NSRunLoop::mainRunLoop()->perform([&] {
        // Caught inside the block, so the exception does not pass through the run loop and the
        // steps after the turn still happen.
        try {
            status = work();
        } catch (const rt::MessageError& e) {
            status = Error{std::string("the pane failed a message: ") + e.what()};
        }
    });
    // Outside the block on purpose: a restart destroys run-loop timers and host objects, which the
    // turn's own code may still be using. A failed restart is added to the work's result.
    if (commands_) status.add(commands_->runQueued());
    if (controller_)
        if (std::optional<std::string> path = controller_->takePresentedDocument())
            showDocument(*path);
    return status;
}

// Shared by set() and tap(). The cell, if the specifier has one, shows the new value before the
// setter is sent; without a cell only the setter is sent. A pane must be open, as controller_ is
// used unchecked.
Status SettingsApp::change(PSSpecifier* specifier, id value) {
    if (PSTableCell* shown = controller_->cellForSpecifier(specifier)) shown->setValue(value);
    if (!specifier->performSetter(value))
        return Error{"the setter of " + specifier->identifier() +
                " could not be sent (see the system log)"};
    return {};
}

// Gives success when no alert of the pane is visible. Otherwise it names the last in the list, the
// one tapAlertButton() tries first.
Status SettingsApp::blockedByAlert() const {
    std::vector<Ref<UIAlertView>> alerts = paneAlerts();
    if (alerts.empty()) return {};
    return Error{"the alert \"" + alerts.back()->title() +
            "\" is in front of the list: answer it first (alert-tap TITLE)"};
}

Status SettingsApp::set(const std::string& identifier, const std::string& value) {
    if (!isOpen()) return noPane();
    // A Status is true on success, so !blocked means that an alert is in the way.
    if (Status blocked = blockedByAlert(); !blocked) return blocked;
    if (items_)
        return Error{"the entries of " + items_->listSpecifier()->identifier() +
                " are in front of the pane: choose one (settings tap TITLE) or go back (settings "
                "back)"};
    return turn([&]() -> Status {
        // Holding a reference keeps the specifier alive while its setter runs, even if the pane
        // replaces its list meanwhile.
        Ref<PSSpecifier> specifier = controller_->specifierForID(identifier);
        if (!specifier) return Error{"the pane has no cell " + identifier};
        CellInput input = valueForInput(*specifier, value);
        // A refused text returns here, before the cell or the setting has been touched.
        if (auto* error = std::get_if<CellInputError>(&input)) return Error{error->message};
        return change(specifier, std::get<Ref<NSObject>>(input));
    });
}

Status SettingsApp::tap(const std::string& identifier) {
    if (!isOpen()) return noPane();
    if (Status blocked = blockedByAlert(); !blocked) return blocked;
    // While an items list is in front, the identifier means one of its entries and not a cell of
    // the pane.
    if (items_)
        return turn([&]() -> Status {
            Ref<PSSpecifier> list(items_->listSpecifier());
            if (!items_->specifierForID(identifier))
                return Error{"the list " + list->identifier() + " has no entry \"" + identifier +
                        "\" (settings back returns to the pane)"};
            if (!items_->chooseItem(identifier))
                return Error{"the setter of " + list->identifier() +
                        " could not be sent (see the system log)"};
            // The pane's cell is refreshed through the getter, so it shows what the pane now
            // reports and not simply the entry that was tapped.
            if (PSTableCell* shown = controller_->cellForSpecifier(list))
                shown->setValue(list->performGetter().get());
            return {};
        });
    return turn([&]() -> Status {
        Ref<PSSpecifier> specifier = controller_->specifierForID(identifier);
        if (!specifier) return Error{"the pane has no cell " + identifier};
        switch (specifier->cellType()) {
        case PSSwitchCell: {
            PSTableCell* shown = controller_->cellForSpecifier(specifier);
            // The new state is the opposite of what the cell shows, not of what is stored. A
            // switch without a cell counts as off, so a tap turns it on.
            const bool on = shown && preferences::switchIsOn(shown->value());
            return change(specifier, on ? NSNumber::no() : NSNumber::yes());
        }
        case PSLinkListCell:
            openItems(specifier); // its PSListItemsController
            return {};
        case PSButtonCell:
        case PSLinkCell:
            if (!specifier->performAction())
                return Error{"the action of " + identifier + " could not be sent (see the system log)"};
            return {};
        default:
            return Error{"the " + std::string(preferences::shortNameOf(specifier->cellType())) +
                    " cell " + identifier + " is not tapped (settings set " + identifier +
                    " VALUE)"};
        }
    });
}

Status SettingsApp::tapAlertButton(const std::string& title) {
    if (!isOpen()) return noPane();
    // This list holds its own references, so the alert stays alive while the click dismisses it
    // and the pane's delegate runs.
    std::vector<Ref<UIAlertView>> alerts = paneAlerts();
    // Searched from the last alert backwards: if two alerts both have an "OK" button, the later
    // one gets the tap.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        const Ref<UIAlertView>& alert = *it;
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == title)
                return turn([&]() -> Status {
                    if (!alert->clickButtonAtIndex(i)) return Error{"the alert is gone"};
                    return {};
                });
    }
    std::string shown;
    for (const Ref<UIAlertView>& alert : alerts)
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            shown += (shown.empty() ? "" : ", ") + alert->buttonTitleAtIndex(i);
    return Error{"no alert of the pane has a button \"" + title + "\"" +
            (shown.empty() ? std::string(" (none is shown)") : " (buttons: " + shown + ")")};
}

void SettingsApp::back() {
    // A document lies above an items list, so it goes first: with both open, one call returns to
    // the items list and a second to the pane.
    if (!document_ && items_) {
        closeItems();
        return;
    }
    if (documentView_) documentView_->removeFromSuperview();
    documentView_.reset();
    document_.reset();
}

void SettingsApp::closeItems() {
    if (!items_) return;
    // viewIfLoaded avoids loading a view just to remove it.
    if (UIView* view = items_->viewIfLoaded()) view->removeFromSuperview();
    items_.reset();
    // Must follow the reset, since the bar's texts depend on whether items_ is set.
    showBar();
}

void SettingsApp::openItems(PSSpecifier* specifier) {
    items_ = make<PSListItemsController>();
    // The list specifier has to be set before view() is called below, because loading the view
    // builds the entries from it.
    items_->setListSpecifier(specifier);
    window_->addSubview(items_->view()); // loads its view, with the check mark
    showBar();
    layoutScreen();
}

// Sets both bar texts from the current state. For a pane titled "Demo" the bar reads "Demo" with
// "Settings" as the way back; with an items list open it shows the list's title, and "Demo"
// becomes the way back.
void SettingsApp::showBar() {
    if (!barTitle_) return;
    barTitle_->setText(items_ ? items_->title() : title_);
    // Back to the Settings app's list, or from an items list to the pane.
    barBack_->setText(std::string("\xE2\x80\xB9 ") +
                      (items_ ? (title_.empty() ? std::string("Back") : title_) : "Settings"));
}

// On a 320 x 568 screen the bar takes the top 64 points. The back label runs from x = 8 to 102.4,
// where the title begins; the title is 115.2 wide and ends at 217.6, leaving 102.4 on the right,
// so it is centred. The list gets the remaining 504 points.
void SettingsApp::layoutScreen() {
    if (!window_) return;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double width = screen.size.width;
    window_->setFrame(screen);
    bar_->setFrame(CGRectMake(0, 0, width, kBarBottom));
    barTitle_->setFrame(CGRectMake(width * 0.32, kStatusBarHeight, width * 0.36,
                                   kBarBottom - kStatusBarHeight));
    barBack_->setFrame(CGRectMake(8, kStatusBarHeight, width * 0.32 - 8,
                                  kBarBottom - kStatusBarHeight));
    // The height is kept at 0 or more for a screen shorter than the bar.
    const CGRect below =
        CGRectMake(0, kBarBottom, width, std::max(0.0, screen.size.height - kBarBottom));
    if (UIView* list = controller_ ? controller_->viewIfLoaded() : nullptr) list->setFrame(below);
    if (UIView* list = items_ ? items_->viewIfLoaded() : nullptr) list->setFrame(below);
    // An items list is added to the window after the bar and would otherwise lie above it.
    window_->bringSubviewToFront(bar_.get());
}

void SettingsApp::showDocument(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(path, bytes, kMaxDocumentSize) !=
        foundation::file::ReadStatus::Ok)
        return; // the page is gone; the list stays on screen
    // Clears the way only once the file has been read: an earlier document is removed or, if there
    // was none, an open items list is closed.
    back();
    document_ = Document{path, std::string(bytes.begin(), bytes.end())};
    if (!window_) return;
    const CGRect b = window_->bounds();
    // Covers the whole window, bar included, because it is added last. The text is inset by 15
    // points at the sides and 20 at top and bottom: 290 x 528 in a 320 x 568 window.
    documentView_ = make<UIView>(b);
    documentView_->setBackgroundColor(UIColor::whiteColor().get());
    Ref<UILabel> text = make<UILabel>(CGRectMake(15, 20, b.size.width - 30, b.size.height - 40));
    // Zero means no limit on the number of lines.
    text->setNumberOfLines(0);
    text->setFont(UIFont::systemFontOfSize(13).get());
    text->setText(document_->text);
    documentView_->addSubview(text.get());
    window_->addSubview(documentView_.get());
}

Status SettingsApp::scroll(double points) {
    if (!isOpen()) return noPane();
    UIScrollView* list = shownList();
    if (!list) return Error{"the pane's view is not a list that scrolls"};
    return turn([&]() -> Status {
        // Stops at the ends of the list: with a range of 300 and an offset of 250, scrolling by
        // 100 gives 300 and by -400 gives 0. The horizontal offset is kept.
        const double offset = std::clamp(list->contentOffset().y + points, 0.0, scrollRange());
        list->setContentOffset(CGPointMake(list->contentOffset().x, offset));
        return {};
    });
}

UIScrollView* SettingsApp::shownList() const {
    // An items list covers the pane, so it is the one that scrolls and reports its offset.
    if (items_) return items_->listView();
    return controller_ ? controller_->listView() : nullptr;
}

double SettingsApp::scrollOffset() const {
    UIScrollView* list = shownList();
    return list ? list->contentOffset().y : 0;
}

double SettingsApp::scrollRange() const {
    UIScrollView* list = shownList();
    if (!list) return 0;
    // Content of 800 in a view of 504 can scroll by 296. Content shorter than the view gives 0 and
    // not a negative number, which scroll() relies on: std::clamp needs its upper bound to be no
    // less than its lower.
    return std::max(0.0, list->contentSize().height - list->bounds().size.height);
}

// ---- What is on screen ----

std::vector<Cell> SettingsApp::cells() const {
    // A copy of the pane's cells as they are now; later changes do not reach it. The footer text
    // is filled in for group cells only. The pane's cells are listed even while an items list is
    // in front.
    std::vector<Cell> out;
    if (!controller_) return out;
    for (const Ref<PSTableCell>& c : controller_->cells()) {
        PSSpecifier* s = c->specifier();
        if (!s) continue;
        out.push_back({s->identifier(), preferences::shortNameOf(s->cellType()), s->name(),
                       c->valueText(),
                       s->cellType() == PSGroupCell ? s->stringProperty("footerText") : ""});
    }
    return out;
}

std::vector<Cell> SettingsApp::itemCells() const {
    std::vector<Cell> out;
    if (!items_) return out;
    for (const Ref<PSTableCell>& c : items_->cells())
        if (PSSpecifier* s = c->specifier())
            out.push_back({s->identifier(), "item", s->name(), c->valueText(), ""});
    return out;
}

std::string SettingsApp::itemsFor() const {
    return items_ ? items_->listSpecifier()->identifier() : std::string();
}

std::optional<Cell> SettingsApp::cell(const std::string& identifier) const {
    // cells() returns a fresh vector that lives until the loop ends, so moving a cell out of it
    // harms nothing. The first cell with the identifier wins.
    for (Cell& c : cells())
        if (c.identifier == identifier) return std::move(c);
    return std::nullopt;
}

std::vector<Ref<UIAlertView>> SettingsApp::paneAlerts() const {
    std::vector<Ref<UIAlertView>> out;
    if (!controller_) return out;
    // Visible alerts may belong to other code as well; only those whose delegate is the pane's
    // controller count, and they keep their order.
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        if (alert->delegate() == controller_.get()) out.push_back(alert);
    return out;
}

std::vector<Alert> SettingsApp::alerts() const {
    std::vector<Alert> out;
    for (const Ref<UIAlertView>& alert : paneAlerts()) {
        Alert a{alert->title(), alert->message(), {}};
        // Buttons are listed in index order, the same indexes tapAlertButton() clicks.
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            a.buttons.push_back(alert->buttonTitleAtIndex(i));
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace settings_app
