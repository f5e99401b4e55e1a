/*
 * Builds a panel of buttons from the activities that fit the items, and runs the one chosen by
 * title. A touch on a button and a direct call both end in performActivity, which checks the title
 * against the current offer, does the copying, closes the sheet and then calls the completion
 * handler. A process-wide list of weak references records the sheets, and the ones on screen are
 * found by asking each for its presenter and searching the visible popovers. The shared folder
 * setting is also process-wide, so it applies to every sheet.
 */
#include "platform/ui/UIActivityViewController.h"

#include "platform/ui/NativeClass.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIScreen.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <optional>
#include <system_error>

// The buttons of the sheet's panel perform their activity through this method, so a touch on one
// does what the device's performActivity does.
struct UIActivityViewControllerDispatch {
    // The button's title is the key of the activity, so the text set in nativeLoadView has to stay
    // equal to an entry of activityTitles. A sender that is not a button is ignored.
    static void activityButtonTapped(id self, SEL, id sender) {
        if (auto* button = dynamic_cast<UIButton*>(sender))
            static_cast<UIActivityViewController*>(self)->performActivity(button->currentTitle());
    }
    static void addMethods(Class cls) {
        ui::detail::addNativeMethod(cls, "_activityButtonTapped:", rt::imp(activityButtonTapped),
                                    "v@:@");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(UIActivityViewController, UIViewController,
                             UIActivityViewControllerDispatch::addMethods)

namespace {

constexpr const char* kWho = "UIActivityViewController";

// Empty until setSharedFolder names a folder, which is how sharedFolder knows to use the default.
std::optional<std::filesystem::path>& sharedFolderSlot() {
    static auto* slot = new std::optional<std::filesystem::path>; // for the life of the process
    return *slot;
}

// Every sheet alive, so the device can find those on screen.
std::vector<Weak<UIActivityViewController>>& liveSheets() {
    static auto* list = new std::vector<Weak<UIActivityViewController>>;
    return *list;
}

void log(const std::string& line) {
    foundation::SystemLog::shared().write(std::string(kWho) + ": " + line);
}

// "name.ext", then "name 2.ext", "name 3.ext", ...
std::filesystem::path candidate(const std::filesystem::path& folder, const std::string& name,
                                int number) {
    // For "Memo.m4a" and number 2 the stem "Memo" and the extension ".m4a" give "Memo 2.m4a". Only
    // the last extension is split off, so "a.tar.gz" becomes "a.tar 2.gz".
    if (number == 1) return folder / name;
    const std::filesystem::path p(name);
    return folder / (p.stem().string() + " " + std::to_string(number) + p.extension().string());
}

} // namespace

UIActivityViewController::UIActivityViewController()
    : items_(make<NSArray>()), applicationActivities_(make<NSArray>()) {
    auto& live = liveSheets();
    // Entries of destroyed sheets are dropped here, when the next sheet is made, and not when a
    // sheet dies. Code that walks the list must therefore expect null entries.
    std::erase_if(live, [](const Weak<UIActivityViewController>& w) { return !w; });
    live.emplace_back(this);
}

UIActivityViewController::UIActivityViewController(const NSArray* activityItems,
                                                   const NSArray* applicationActivities)
    : UIActivityViewController() {
    initWithActivityItems(activityItems, applicationActivities);
}

UIActivityViewController::~UIActivityViewController() = default;

UIActivityViewController*
UIActivityViewController::initWithActivityItems(const NSArray* activityItems,
                                                const NSArray* applicationActivities) {
    // The sheet keeps its own array, so a caller that later changes the one it passed does not
    // change the offer. Null becomes an empty array, which lets the other methods use items_
    // without a null test.
    items_ = activityItems ? make<NSArray>(*activityItems) : make<NSArray>();
    applicationActivities_ =
        applicationActivities ? make<NSArray>(*applicationActivities) : make<NSArray>();
    return this;
}

Ref<NSArray> UIActivityViewController::activityItems() const {
    return make<NSArray>(*items_);
}

Ref<NSArray> UIActivityViewController::applicationActivities() const {
    return make<NSArray>(*applicationActivities_);
}

bool UIActivityViewController::hasFileItem() const {
    return std::any_of(items_->begin(), items_->end(), [](const Ref<NSObject>& o) {
        auto* url = dynamic_cast<NSURL*>(o.get());
        // A folder URL does not count, so a sheet holding nothing else offers just "Cancel".
        return url && url->isFileURL() && !url->hasDirectoryPath();
    });
}

std::vector<std::string> UIActivityViewController::activityTitles() const {
    std::vector<std::string> titles;
    if (hasFileItem()) titles.emplace_back(kSaveToFiles);
    // Added whatever the items are, so the list is never empty and the panel has at least one
    // button.
    titles.emplace_back(kCancel);
    return titles;
}

void UIActivityViewController::setSharedFolder(const std::filesystem::path& hostFolder) {
    sharedFolderSlot() = hostFolder;
}

std::filesystem::path UIActivityViewController::sharedFolder() {
    if (const auto& named = sharedFolderSlot()) return *named;
    // Worked out on each call, so the default follows a change of the device root.
    return foundation::DeviceRoot::get() / "share";
}

std::vector<Ref<UIActivityViewController>> UIActivityViewController::visibleSheets() {
    const std::vector<Ref<UIPopoverController>> popovers = UIPopoverController::visiblePopovers();
    std::vector<Ref<UIActivityViewController>> shown;
    for (const Weak<UIActivityViewController>& w : liveSheets()) {
        UIActivityViewController* sheet = w.get();
        if (!sheet) continue;
        const bool inPopover =
            std::any_of(popovers.begin(), popovers.end(), [&](const Ref<UIPopoverController>& p) {
                return p->contentViewController() == sheet;
            });
        // A presented sheet has a presenting controller, while one in a popover is recognised as
        // that popover's content. The result holds strong references, so the sheets outlive the
        // weak list's view of them while the caller works.
        if (sheet->presentingViewController() || inPopover) shown.emplace_back(sheet);
    }
    return shown;
}

bool UIActivityViewController::performActivity(foundation::StringArg title) {
    const std::string chosen(title.view);
    const std::vector<std::string> offered = activityTitles();
    // The offer is worked out again here, so a title that no longer fits the items is refused
    // before anything is closed or reported.
    if (std::find(offered.begin(), offered.end(), chosen) == offered.end()) return false;
    // Closing can release the last outside reference to the sheet, and completion_ is still read
    // afterwards.
    Ref<UIActivityViewController> keep(this);
    const bool cancel = chosen == kCancel;
    const bool completed = cancel ? false : saveToFiles();
    // The sheet closes even when the save failed, and before the handler runs. For "Cancel" the
    // handler gets an empty title and false, yet the method returns true; a failed save gives the
    // title and false, and returns false.
    close();
    if (completion_) completion_(cancel ? std::string() : chosen, completed);
    return cancel || completed;
}

bool UIActivityViewController::saveToFiles() {
    // Cleared before the first possible return, so savedFiles never shows paths from an earlier
    // save.
    saved_.clear();
    const std::filesystem::path folder = sharedFolder();
    std::error_code ec;
    // A folder that already exists is not an error here; ec is set when it could not be made.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log("cannot make the shared folder " + folder.string() + ": " + ec.message());
        return false;
    }
    bool all = true;
    for (const Ref<NSObject>& item : *items_) {
        auto* url = dynamic_cast<NSURL*>(item.get());
        if (!url || url->hasDirectoryPath()) continue;
        const std::filesystem::path source = foundation::DeviceRoot::resolve(url->pathText());
        if (!std::filesystem::is_regular_file(source, ec)) {
            log("Save to Files: " + url->pathText() + " is not a file; it is skipped");
            // One bad item makes the whole result false but does not stop the copying of the
            // others.
            all = false;
            continue;
        }
        const std::string name = source.filename().string();
        bool copied = false;
        // copy_file refuses a target that exists, so a taken name is never overwritten, even by
        // a file that appears between two tries.
        for (int number = 1; number < 10000 && !copied; ++number) {
            // Number 1 is the plain name. With "Memo.m4a" and "Memo 2.m4a" already there, the
            // first two tries end in file_exists and the third writes "Memo 3.m4a".
            const std::filesystem::path target = candidate(folder, name, number);
            ec.clear();
            if (std::filesystem::copy_file(source, target, std::filesystem::copy_options::none,
                                           ec)) {
                saved_.push_back(target);
                copied = true;
            } else if (ec != std::errc::file_exists) {
                // An error other than a taken name would not be cured by another number, so the
                // search for this item ends here.
                log("Save to Files: cannot copy " + url->pathText() + " to " + target.string() +
                    ": " + ec.message());
                break;
            }
        }
        all = all && copied;
    }
    // With no file copied at all the save counts as failed, even if no item raised an error.
    return all && !saved_.empty();
}

void UIActivityViewController::close() {
    // A sheet shown in a popover may have no presenter, so both ways of being on screen are
    // handled separately.
    if (UIViewController* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true, nullptr);
    for (const Ref<UIPopoverController>& p : UIPopoverController::visiblePopovers())
        if (p->contentViewController() == this) p->dismissPopoverAnimated(true);
}

void UIActivityViewController::nativeLoadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    Ref<UIView> view = make<UIView>(screen);
    view->setBackgroundColor(UIColor::colorWithWhite(0, 0.4).get());
    view->setOpaque(false);
    constexpr double kMargin = 8, kHeight = 50;
    // The titles are read once, when the view is loaded; nothing here rebuilds the buttons if the
    // items change later.
    const std::vector<std::string> titles = activityTitles();
    // On a screen 320 by 480, y starts at 472, "Cancel" gets its top at 422, and "Save to Files"
    // comes at 364, 8 points above it. Each button is 304 wide.
    double y = screen.size.height - kMargin;
    // From the bottom up: "Cancel" lowest, the activities above it in order.
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        y -= kHeight;
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
        button->setTitle(*it, UIControlStateNormal);
        button->setBackgroundColor(UIColor::colorWithWhite(0.97, 1).get());
        button->layer()->setCornerRadius(4);
        button->setFrame(
            CGRectMake(kMargin, y, std::max(0.0, screen.size.width - 2 * kMargin), kHeight));
        // The flexible top margin keeps the row at the bottom when the panel's height changes.
        button->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin |
                                    UIViewAutoresizingFlexibleWidth);
        button->addTarget(this, rt::sel("_activityButtonTapped:"), UIControlEventTouchUpInside);
        view->addSubview(button);
        y -= kMargin;
    }
    setView(view);
}
