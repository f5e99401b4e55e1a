/*
 * Lays out a preference list as a scroll view of cells and carries values between those cells,
 * their specifiers and the stored preference domains. The public methods do no work themselves:
 * each sends a message, the runtime picks a pane's override or the entry in the dispatch table,
 * and that entry unwraps its arguments and, for most messages, calls the matching native method.
 * Native methods go back through the messages when they need the list or a specifier, so an
 * override takes effect there too. The controller keeps just the specifier list and a requested
 * document; cells are looked up among the view's subviews, so none are found until the view is
 * loaded.
 */
#include "platform/preferences/PSListController.h"

#include "platform/foundation/NSNumber.h"
#include "platform/foundation/SystemLog.h"
#include "platform/preferences/PreferenceDomain.h"
#include "platform/preferences/SpecifierFile.h"
#include "platform/ui/NativeClass.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"

#include <algorithm>

namespace {

void log(const std::string& text) {
    foundation::SystemLog::shared().write("PSListController: " + text);
}

// An object that is not an NSString reads as the empty string, so callers test for empty text
// instead of checking the type.
std::string textOf(id object) {
    auto* s = cast<NSString>(object);
    return s ? s->string() : std::string();
}

// The cells whose value the list reads from the store.
bool holdsValue(PSCellType type) {
    switch (type) {
    case PSSwitchCell:
    case PSLinkListCell:
    case PSSliderCell:
    case PSTitleValueCell:
    case PSStaticTextCell:
    case PSEditTextCell:
    case PSSecureEditTextCell:
        return true;
    default:
        return false;
    }
}

// Where the list starts: below the status bar; and the space after its last row.
constexpr double kTopInset = 20;
constexpr double kBottomInset = 20;
// A group footer's margin on either side, and the most lines it shows.
constexpr double kFooterInset = 15;
constexpr std::int64_t kMostFooterLines = 60;

} // namespace

// The C functions the runtime calls, each taking the receiver and selector first. The unchecked
// cast in `controller` relies on these being registered for PSListController, so that a receiver
// is one or a subclass of it. The native methods they call are virtual, which lets a C++ subclass
// override behaviour without touching this table.
struct PSListControllerDispatch {
    static PSListController* controller(id self) { return static_cast<PSListController*>(self); }

    // Loads nothing: the answer is null until setSpecifiers has been given a list, and the native
    // methods that walk the list check for that.
    static Ref<NSObject> specifiers(id self, SEL) {
        return Ref<NSObject>(controller(self)->specifiers_.get());
    }
    static Ref<NSObject> loadSpecifiers(id self, SEL, id name, id target) {
        return Ref<NSObject>(controller(self)->nativeLoadSpecifiers(textOf(name), target));
    }
    // An object that is not a PSSpecifier arrives in the native method as null, which returns
    // early there.
    static void setPreferenceValue(id self, SEL, id value, id specifier) {
        controller(self)->nativeSetPreferenceValue(value, cast<PSSpecifier>(specifier));
    }
    static Ref<NSObject> readPreferenceValue(id self, SEL, id specifier) {
        return controller(self)->nativeReadPreferenceValue(cast<PSSpecifier>(specifier));
    }
    static Ref<NSObject> specifierForID(id self, SEL, id identifier) {
        return Ref<NSObject>(controller(self)->nativeSpecifierForID(textOf(identifier)));
    }
    static void reloadSpecifierID(id self, SEL, id identifier, bool animated) {
        controller(self)->nativeReloadSpecifierID(textOf(identifier), animated);
    }
    static Ref<NSObject> pathForResource(id self, SEL, id name, id type, id directory) {
        const auto bundle = controller(self)->bundle();
        if (!bundle) return nullptr;
        const auto path = bundle->pathForResource(textOf(name), textOf(type), textOf(directory));
        return path ? Ref<NSObject>(make<NSString>(path->string())) : nullptr;
    }
    static void presentDocumentAtPath(id self, SEL, id path) {
        const std::string text = textOf(path);
        if (text.empty()) {
            log("presentDocumentAtPath: without a document");
            return;
        }
        // The path waits here until takePresentedDocument collects it. A second request before
        // then replaces the first, while an empty path leaves an earlier request in place.
        controller(self)->presentedDocument_ = text;
    }

    // Each type string has to agree with its function's signature: the result comes first, then
    // receiver and selector, then the arguments. For example, "v@:@B" is no result, `@:` for self
    // and SEL, then an object and a bool, as reloadSpecifierID takes them.
    static void addMethods(Class cls) {
        using ui::detail::addNativeMethod;
        addNativeMethod(cls, "specifiers", rt::imp(specifiers), "@@:");
        addNativeMethod(cls, "loadSpecifiersFromPlistName:target:", rt::imp(loadSpecifiers),
                        "@@:@@");
        addNativeMethod(cls, "setPreferenceValue:specifier:", rt::imp(setPreferenceValue), "v@:@@");
        addNativeMethod(cls, "readPreferenceValue:", rt::imp(readPreferenceValue), "@@:@");
        addNativeMethod(cls, "specifierForID:", rt::imp(specifierForID), "@@:@");
        addNativeMethod(cls, "reloadSpecifierID:animated:", rt::imp(reloadSpecifierID), "v@:@B");
        addNativeMethod(cls, "pathForResource:ofType:inDirectory:", rt::imp(pathForResource),
                        "@@:@@@");
        addNativeMethod(cls, "presentDocumentAtPath:", rt::imp(presentDocumentAtPath), "v@:@");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(PSListController, UIViewController,
                             PSListControllerDispatch::addMethods)

PSListController::~PSListController() = default;

// ---- Messages ----

Ref<NSArray> PSListController::specifiers() {
    // Sends the message instead of returning `specifiers_`, so a pane's override gets the chance
    // to load its list.
    return msgSend<Ref<NSArray>>(this, "specifiers");
}

Ref<NSArray> PSListController::loadSpecifiersFromPlistName(foundation::StringArg name, id target) {
    // Message arguments travel as objects, hence the NSString made from the name; textOf turns it
    // back into text on the receiving side.
    return msgSend<Ref<NSArray>>(
        this, "loadSpecifiersFromPlistName:target:", make<NSString>(name.view), target);
}

void PSListController::setPreferenceValue(id value, PSSpecifier* specifier) {
    msgSend(this, "setPreferenceValue:specifier:", value, specifier);
}

Ref<NSObject> PSListController::readPreferenceValue(PSSpecifier* specifier) {
    return msgSend<Ref<NSObject>>(this, "readPreferenceValue:", specifier);
}

Ref<PSSpecifier> PSListController::specifierForID(foundation::StringArg identifier) {
    return msgSend<Ref<PSSpecifier>>(this, "specifierForID:", make<NSString>(identifier.view));
}

void PSListController::reloadSpecifierID(foundation::StringArg identifier, bool animated) {
    msgSend(this, "reloadSpecifierID:animated:", make<NSString>(identifier.view), animated);
}

Ref<NSString> PSListController::pathForResource(foundation::StringArg name,
                                                foundation::StringArg type,
                                                foundation::StringArg directory) {
    return msgSend<Ref<NSString>>(this,
                                  "pathForResource:ofType:inDirectory:", make<NSString>(name.view),
                                  make<NSString>(type.view), make<NSString>(directory.view));
}

void PSListController::presentDocumentAtPath(foundation::StringArg hostPath) {
    msgSend(this, "presentDocumentAtPath:", make<NSString>(hostPath.view));
}

// ---- Native behaviour ----

Ref<NSArray> PSListController::nativeLoadSpecifiers(foundation::StringArg name, id target) {
    const auto found = bundle();
    if (!found) {
        log(rt::receiverName(this) + " has no bundle to load \"" + std::string(name.view) +
            "\" from");
        // Failures here answer an empty list, not null, so a pane can keep and walk the result
        // without a check.
        return make<NSMutableArray>();
    }
    // A plain file name: the specifier file lies in the bundle's folder itself.
    if (name.view.empty() || name.view.find('/') != std::string_view::npos) {
        log("\"" + std::string(name.view) + "\" is not the name of a specifier file");
        return make<NSMutableArray>();
    }
    // The extension is always appended, so the name comes without it: "Sounds" opens Sounds.plist
    // in the bundle's folder, whereas "Sounds.plist" would look for Sounds.plist.plist.
    const std::filesystem::path file = found->folder() / (std::string(name.view) + ".plist");
    // The list is titled by the file's "title", unless the controller has a title already.
    if (title().empty())
        if (Ref<NSDictionary> root = preferences::readSpecifierFile(file))
            if (auto* text = cast<NSString>(root->objectForKey("title"))) setTitle(text->string());
    // This call does not depend on the title lookup above: a file that yields no title is still
    // passed on to be loaded.
    return preferences::loadSpecifierFile(file, target);
}

// Stores the value but touches no cell; a row whose value was changed from elsewhere shows it
// after reloadSpecifierID.
void PSListController::nativeSetPreferenceValue(id value, PSSpecifier* specifier) {
    if (!specifier) return;
    const std::string domain = specifier->domain();
    const std::string key = specifier->key();
    if (domain.empty() || key.empty()) {
        log("the specifier " + specifier->identifier() + " names no domain and key to store into");
        return;
    }
    // Returning here keeps a failed store from being announced as a change.
    if (!preferences::storeValue(domain, key, value)) return; // the failure is in the log
    // The pane's owner learns of the change through the notification the specifier names.
    if (const std::string name = specifier->stringProperty("PostNotification"); !name.empty())
        log("posted the notification " + name + " for " + specifier->identifier());
}

Ref<NSObject> PSListController::nativeReadPreferenceValue(PSSpecifier* specifier) {
    if (!specifier) return nullptr;
    const std::string domain = specifier->domain();
    const std::string key = specifier->key();
    Ref<NSObject> value;
    // A specifier lacking a domain or key skips the store and falls through to its default, as
    // does a key with nothing stored.
    if (!domain.empty() && !key.empty()) value = preferences::readValue(domain, key);
    if (!value) value = specifier->defaultValue();
    // Converting after the default is chosen means defaults are normalised as well: with nothing
    // stored and a default of "TRUE", a switch still gets a boolean number object. Other cell
    // types get the value as it is, or null when there is neither a stored value nor a default.
    if (specifier->cellType() == PSSwitchCell)
        return NSNumber::numberWithBool(preferences::switchIsOn(value.get()));
    return value;
}

// With duplicate identifiers the first in list order wins. Entries that are not specifiers are
// passed over.
Ref<PSSpecifier> PSListController::nativeSpecifierForID(foundation::StringArg identifier) {
    Ref<NSArray> list = specifiers();
    if (!list) return nullptr;
    for (const Ref<NSObject>& o : *list)
        if (auto* s = cast<PSSpecifier>(o.get()); s && s->identifier() == identifier.view)
            return Ref<PSSpecifier>(s);
    return nullptr;
}

void PSListController::nativeReloadSpecifierID(foundation::StringArg identifier, bool) {
    Ref<PSSpecifier> specifier = specifierForID(identifier);
    if (!specifier) {
        log("reloadSpecifierID: no specifier " + std::string(identifier.view));
        return;
    }
    // An unloaded view has no cells, so the reload then does nothing; loading the view later runs
    // the getters anyway. The animation flag has no effect here.
    if (PSTableCell* cell = cellForSpecifier(specifier))
        cell->setValue(specifier->performGetter().get());
}

void PSListController::nativeLoadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double width = screen.size.width;
    Ref<UIScrollView> list = make<UIScrollView>(screen);
    list->setBackgroundColor(UIColor::colorWithWhite(0.94, 1).get());
    list->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The view is in place before the specifiers are requested and their getters run, since both
    // can enter a pane's own code.
    setView(list.get());

    // The top edge of the next block, in the list's content coordinates; each cell or footer added
    // moves it down.
    double y = kTopInset;
    // A group's footer stands below its last cell, before the next group.
    std::string footer;
    // Places the pending footer, if there is one, and clears it so that it cannot be added twice.
    // For instance, at y = 100 a footer of two 16-point lines spans 106 to 138, and the next cell
    // starts at 142: 6 points above the text and 4 below.
    auto endGroup = [&] {
        if (footer.empty()) return;
        Ref<UILabel> label = make<UILabel>();
        label->setText(footer);
        label->setNumberOfLines(kMostFooterLines); // any file's footer stays a footer
        label->setFont(UIFont::systemFontOfSize(13).get());
        label->setTextColor(UIColor::grayColor().get());
        // A 320-point screen leaves 290 for the text; the lower bound keeps the width from going
        // negative on one narrower than both margins.
        const double inner = std::max(0.0, width - 2 * kFooterInset);
        // Text and font must be set before this, because the height is the number of wrapped lines
        // times the font's line height.
        const double height = double(label->linesForSize(inner, 0).size()) * label->lineHeight();
        label->setFrame(CGRectMake(kFooterInset, y + 6, inner, height));
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        list->addSubview(label.get());
        y += height + 10;
        footer.clear();
    };
    if (Ref<NSArray> all = specifiers())
        for (const Ref<NSObject>& o : *all) {
            auto* specifier = cast<PSSpecifier>(o.get());
            if (!specifier) continue;
            // A new group closes the one before it, so the old footer must be placed before
            // `footer` is overwritten and before this group's own cell is added. The new text then
            // waits until the next group or the end of the list.
            if (specifier->cellType() == PSGroupCell) {
                endGroup();
                footer = specifier->stringProperty("footerText");
            }
            Ref<PSTableCell> cell = make<PSTableCell>();
            cell->setSpecifier(specifier);
            const double height = PSTableCell::heightFor(specifier->cellType());
            cell->setFrame(CGRectMake(0, y, width, height));
            cell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            if (holdsValue(specifier->cellType())) cell->setValue(specifier->performGetter().get());
            list->addSubview(cell.get());
            y += height;
        }
    // The last group has no successor to close it, so its footer is placed here, before the
    // content height is taken from `y`.
    endGroup();
    list->setContentSize(CGSizeMake(width, y + kBottomInset));
}

// ---- For the Settings app ----

std::optional<preferences::PaneBundle> PSListController::bundle() const {
    // Uses the object's runtime class, so a pane's subclass leads to the bundle it came from even
    // though this code lives in the base class.
    return preferences::bundleForClass(getClass());
}

// Matches by pointer, not by identifier: a specifier object created after the view was built finds
// no cell, even if its identifier equals that of a shown one. The result is borrowed; the view
// keeps the cell alive.
PSTableCell* PSListController::cellForSpecifier(const PSSpecifier* specifier) const {
    if (!specifier) return nullptr;
    for (const Ref<PSTableCell>& cell : cells())
        if (cell->specifier() == specifier) return cell.get();
    return nullptr;
}

// Collected anew from the subviews on each call, in the order nativeLoadView added them; the cast
// leaves out the footer labels.
std::vector<Ref<PSTableCell>> PSListController::cells() const {
    std::vector<Ref<PSTableCell>> out;
    if (UIView* list = viewIfLoaded())
        for (const Ref<UIView>& v : list->subviews())
            if (auto* cell = cast<PSTableCell>(v.get())) out.emplace_back(cell);
    return out;
}

UIScrollView* PSListController::listView() const {
    return cast<UIScrollView>(viewIfLoaded());
}

std::optional<std::string> PSListController::takePresentedDocument() {
    // The exchange empties the request as it is read, so one document is not shown twice.
    return std::exchange(presentedDocument_, std::nullopt);
}
