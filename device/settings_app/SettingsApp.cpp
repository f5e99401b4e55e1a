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
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <filesystem>

namespace settings_app {

namespace {

constexpr std::size_t kMaxDocumentSize = 1 << 20;

Status noPane() {
    return Error{"the Settings app shows no pane (settings open first)"};
}

} // namespace

SettingsApp::SettingsApp(HostCommands* commands) : commands_(commands) {}

SettingsApp::~SettingsApp() {
    (void)close(); // nobody is left to hear about a failure
}

std::string SettingsApp::controllerClassFor(const std::string& bundlePath) {
    return std::filesystem::path(bundlePath).stem().string() + "ListController";
}

std::string Entry::bundlePath() const {
    return std::string(kPreferenceBundlesFolder) + "/" + bundle + ".bundle";
}

// ---- The list ----

namespace {

std::string stringValue(const NSDictionary& d, const char* key) {
    auto* text = cast<NSString>(d.objectForKey(key));
    return text ? text->string() : std::string();
}

// The bundle's Info.plist on the host; null when it cannot be read.
Ref<NSDictionary> bundleInfo(const std::filesystem::path& bundle) {
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(bundle / "Info.plist", bytes, foundation::plist::kMaxFileSize) !=
        foundation::file::ReadStatus::Ok)
        return {};
    return cast<NSDictionary>(foundation::plist::parse(bytes));
}

} // namespace

std::vector<Entry> SettingsApp::readEntries(bool logProblems) const {
    auto logSettings = [logProblems](const std::string& text) {
        if (logProblems) foundation::SystemLog::shared().write("Settings: " + text);
    };
    std::vector<std::string> names;
    std::error_code ec;
    const auto folder = foundation::DeviceRoot::resolve(kPreferenceLoaderFolder);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".plist") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        Entry e;
        e.file = std::string(kPreferenceLoaderFolder) + "/" + name;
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
        auto* isController = cast<NSNumber>(entry->objectForKey("isController"));
        e.isController = isController && isController->boolValue();
        if (e.label.empty() || e.bundle.empty()) {
            logSettings("left out " + e.file + ": its entry has no label or no bundle");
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

Status SettingsApp::openEntry(const std::string& label) {
    for (const Entry& e : readEntries())
        if (e.label == label) return open(foundation::DeviceRoot::resolve(e.bundlePath()).string());
    return Error{"the Settings app lists no entry \"" + label +
            "\" (is its package installed? see the system log)"};
}

// ---- Opening and closing ----

Status SettingsApp::open(const std::string& bundlePath) {
    if (isOpen())
        return Error{"the Settings app is open already (it shows the pane " +
                     std::filesystem::path(loader_.path()).filename().string() +
                     "): settings close first"};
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
        executable = (std::filesystem::path(bundlePath) / name).string();
    }
    if (Status s = loader_.load(executable); !s) return s;
    Class cls = objc_getClass(className.c_str());
    Ref<PSListController> controller = cast<PSListController>(class_createInstance(cls));
    if (!controller) {
        (void)loader_.unload();
        return Error{"the pane " + executable + " registers no list controller " + className};
    }
    controller_ = controller;
    Status status = turn([&]() -> Status {
        window_ = make<UIWindow>();
        window_->setRootViewController(controller_); // loads the view: loadView, specifiers
        window_->setHidden(false);
        window_->layoutIfNeeded();
        return {};
    });
    if (!status) {
        Status closed = close();
        status.add(closed);
    }
    return status;
}

Status SettingsApp::close() {
    if (!isOpen()) return {};
    NSRunLoop::mainRunLoop()->perform([&] {
        // The app's alerts leave the screen with it; nobody answers them.
        for (const Ref<UIAlertView>& alert : paneAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        back();
        window_->setRootViewController(nullptr);
        window_->setHidden(true);
    });
    Weak<PSListController> gone = controller_.get();
    controller_.reset();
    window_.reset();
    if (gone)
        return Error{"the pane's controller outlived the Settings app (something still holds it); the "
                "pane " +
                loader_.path() + " stays loaded"};
    return loader_.unload();
}

// ---- What a person does ----

Status SettingsApp::turn(const std::function<Status()>& work) {
    Status status;
    NSRunLoop::mainRunLoop()->perform([&] {
        try {
            status = work();
        } catch (const rt::MessageError& e) {
            status = Error{std::string("the pane failed a message: ") + e.what()};
        }
    });
    if (commands_) status.add(commands_->runQueued());
    if (controller_)
        if (std::optional<std::string> path = controller_->takePresentedDocument())
            showDocument(*path);
    return status;
}

Status SettingsApp::change(PSSpecifier* specifier, id value) {
    if (PSTableCell* shown = controller_->cellForSpecifier(specifier)) shown->setValue(value);
    if (!specifier->performSetter(value))
        return Error{"the setter of " + specifier->identifier() +
                " could not be sent (see the system log)"};
    return {};
}

Status SettingsApp::blockedByAlert() const {
    std::vector<Ref<UIAlertView>> alerts = paneAlerts();
    if (alerts.empty()) return {};
    return Error{"the alert \"" + alerts.back()->title() +
            "\" is in front of the list: answer it first (alert-tap TITLE)"};
}

Status SettingsApp::set(const std::string& identifier, const std::string& value) {
    if (!isOpen()) return noPane();
    if (Status blocked = blockedByAlert(); !blocked) return blocked;
    return turn([&]() -> Status {
        Ref<PSSpecifier> specifier = controller_->specifierForID(identifier);
        if (!specifier) return Error{"the pane has no cell " + identifier};
        CellInput input = valueForInput(*specifier, value);
        if (auto* error = std::get_if<CellInputError>(&input)) return Error{error->message};
        return change(specifier, std::get<Ref<NSObject>>(input));
    });
}

Status SettingsApp::tap(const std::string& identifier) {
    if (!isOpen()) return noPane();
    if (Status blocked = blockedByAlert(); !blocked) return blocked;
    return turn([&]() -> Status {
        Ref<PSSpecifier> specifier = controller_->specifierForID(identifier);
        if (!specifier) return Error{"the pane has no cell " + identifier};
        switch (specifier->cellType()) {
        case PSSwitchCell: {
            PSTableCell* shown = controller_->cellForSpecifier(specifier);
            const bool on = shown && preferences::switchIsOn(shown->value());
            return change(specifier, on ? NSNumber::no() : NSNumber::yes());
        }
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
    std::vector<Ref<UIAlertView>> alerts = paneAlerts();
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
    if (documentView_) documentView_->removeFromSuperview();
    documentView_.reset();
    document_.reset();
}

void SettingsApp::showDocument(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(path, bytes, kMaxDocumentSize) !=
        foundation::file::ReadStatus::Ok)
        return; // the page is gone; the list stays on screen
    back();
    document_ = Document{path, std::string(bytes.begin(), bytes.end())};
    if (!window_) return;
    const CGRect b = window_->bounds();
    documentView_ = make<UIView>(b);
    documentView_->setBackgroundColor(UIColor::whiteColor().get());
    Ref<UILabel> text = make<UILabel>(CGRectMake(15, 20, b.size.width - 30, b.size.height - 40));
    text->setNumberOfLines(0);
    text->setFont(UIFont::systemFontOfSize(13).get());
    text->setText(document_->text);
    documentView_->addSubview(text.get());
    window_->addSubview(documentView_.get());
}

// ---- What is on screen ----

std::vector<Cell> SettingsApp::cells() const {
    std::vector<Cell> out;
    if (!controller_) return out;
    for (const Ref<PSTableCell>& c : controller_->cells()) {
        PSSpecifier* s = c->specifier();
        if (!s) continue;
        out.push_back(
            {s->identifier(), preferences::shortNameOf(s->cellType()), s->name(), c->valueText()});
    }
    return out;
}

std::optional<Cell> SettingsApp::cell(const std::string& identifier) const {
    for (Cell& c : cells())
        if (c.identifier == identifier) return std::move(c);
    return std::nullopt;
}

std::vector<Ref<UIAlertView>> SettingsApp::paneAlerts() const {
    std::vector<Ref<UIAlertView>> out;
    if (!controller_) return out;
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        if (alert->delegate() == controller_.get()) out.push_back(alert);
    return out;
}

std::vector<Alert> SettingsApp::alerts() const {
    std::vector<Alert> out;
    for (const Ref<UIAlertView>& alert : paneAlerts()) {
        Alert a{alert->title(), alert->message(), {}};
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            a.buttons.push_back(alert->buttonTitleAtIndex(i));
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace settings_app
