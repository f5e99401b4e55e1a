// The script commands that drive the voice memos and the memo library, and what the state dump
// shows of them.
//
// Commands act on what is on screen, the way a person would, and never on the add-on's own
// state (the device reaches the add-on only through the runtime and the view tree). A person
// touches the screen for each of them, so each needs a lit display and, like a touch-down,
// restarts the idle countdown; buttons, rows and toolbar items are tapped with a real touch at
// their centre, which must land on them:
//   alert-type TEXT         types into the text field of the topmost alert, replacing its text
//   alert-tap TITLE         taps that button of the topmost alert
//   picker COMPONENT ROW    turns a wheel of the visible picker to a row
//   tap-button TITLE        taps the visible button with that title, at its centre
//   row-select N            taps row N of the visible table
//   row-delete N            swipes row N of the visible table and taps "Delete"
//   toolbar share|play|edit presses that item of the expanded row's toolbar
//   share ACTION            performs an activity of the share sheet on screen ("Save to Files")
//   touch-cancel            the platform cancels the finger that is down (an incoming call)
// The dump gains `alerts` (title, message, buttons in index order, the first field's text),
// `sheets`, `tables` and `pickers`, and richer `players` and `recorders`; text that is not UTF-8
// (a memo named by a file name in another encoding) shows as U+FFFD.
#include "device/sim/Simulator.h"
#include "device/springboard/TextLimit.h"
#include "platform/audio/AudioDevice.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/UIKit.h"

#include <algorithm>
#include <functional>

namespace sim {

using nlohmann::json;

namespace {

NSRunLoop* loop() {
    return NSRunLoop::mainRunLoop();
}

json colour(UIColor* c) {
    if (!c) return nullptr;
    return json::array({c->red(), c->green(), c->blue(), c->alpha()});
}

// Shown: in the key window or a window above it (an alert's), not hidden and not transparent, nor
// any of its ancestors.
bool isShown(const UIView* view) {
    if (!view || !view->window()) return false;
    const auto windows = UIWindow::windowsFrom(UIWindow::keyWindow());
    if (std::find(windows.begin(), windows.end(), view->window()) == windows.end()) return false;
    for (const UIView* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
}

// Every view of the key window's tree and the windows above it that is a T, back to front.
template <class T> std::vector<T*> viewsOf() {
    std::vector<T*> found;
    std::function<void(UIView*)> walk = [&](UIView* v) {
        if (auto* t = cast<T>(v)) found.push_back(t);
        for (const Ref<UIView>& sub : v->subviews())
            walk(sub.get());
    };
    // The lock screen's window and the windows above it (an alert's buttons among them).
    for (UIWindow* window : UIWindow::windowsFrom(UIWindow::keyWindow()))
        walk(window);
    return found;
}

template <class T> std::vector<T*> shownViewsOf() {
    std::vector<T*> all = viewsOf<T>(), shown;
    std::copy_if(all.begin(), all.end(), std::back_inserter(shown), isShown);
    return shown;
}

UIAlertView* topmostAlert(const Command& c) {
    auto alerts = UIAlertView::visibleAlerts();
    if (alerts.empty()) throw c.error("no alert is showing");
    return alerts.back().get();
}

std::string buttonList(const UIAlertView* alert) {
    std::string out;
    for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
        out += (i ? ", \"" : "\"") + alert->buttonTitleAtIndex(i) + "\"";
    return out;
}

// What a touch-down does before it reaches the screen: the display must be lit, and the idle
// countdown restarts.
void touchScreen(Simulator& s, const Command& c) {
    if (!s.host().isBooted())
        throw c.error("'" + c.name + "' needs a booted phone: run 'boot' first");
    if (!s.host().isDisplayOn())
        throw c.error("the display is off: '" + c.name + "' would not reach the screen");
    loop()->perform([&] { msgSend(s.host().backlightController(), "resetLockScreenIdleTimer"); });
}

CGPoint centreInWindow(const UIView* view) {
    const CGRect b = view->bounds();
    return view->convertPointToView(
        CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr);
}

// A tap at the centre of `target`, which the finger must land on (the target or a view inside
// it); otherwise the touch is cancelled and the command fails, naming what was hit.
void tapView(Simulator& s, const Command& c, UIView* target, const std::string& what) {
    const CGPoint at = centreInWindow(target);
    s.host().touch(UITouchPhaseBegan, at);
    UITouch* finger = UIWindow::screenTouch();
    UIView* hit = finger ? finger->view() : nullptr;
    if (!hit || !(hit == target || hit->isDescendantOfView(target))) {
        if (finger) s.host().touch(UITouchPhaseCancelled, at);
        throw c.error(what + " is covered by " +
                      (hit ? hit->description() : std::string("nothing")));
    }
    s.wait(0.05);
    s.host().touch(UITouchPhaseEnded, at);
}

// The table a person sees: the topmost one shown.
UITableView* shownTable(const Command& c) {
    auto tables = shownViewsOf<UITableView>();
    if (tables.empty()) throw c.error("no table is showing");
    return tables.back();
}

Ref<NSIndexPath> rowPath(const Command& c, UITableView* table) {
    const long long row = c.integer(0);
    if (row < 0 || row >= table->numberOfRowsInSection(0))
        throw c.error("the table has no row " + std::to_string(row) + " (it has " +
                      std::to_string(table->numberOfRowsInSection(0)) + ")");
    return NSIndexPath::indexPathForRow(row, 0);
}

void alertType(Simulator& s, const Command& c) {
    UIAlertView* alert = topmostAlert(c);
    touchScreen(s, c);
    UITextField* field = alert->textFieldAtIndex(0);
    if (!field) throw c.error("the alert \"" + alert->title() + "\" has no text field");
    const std::string text =
        springboard::cutToLongestText(c.size() ? c.rest(0) : std::string(), "typed text");
    loop()->perform([&] {
        field->becomeFirstResponder();
        while (!field->text().empty())
            field->deleteBackward();
        field->insertText(text);
    });
}

void alertTap(Simulator& s, const Command& c) {
    UIAlertView* alert = topmostAlert(c);
    for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i) {
        if (alert->buttonTitleAtIndex(i) != c.text(0)) continue;
        touchScreen(s, c);
        Ref<UIAlertView> keep(alert);
        loop()->perform([&] { alert->clickButtonAtIndex(i); });
        return;
    }
    throw c.error("the alert \"" + alert->title() + "\" has no button \"" + c.text(0) +
                  "\" (its buttons: " + buttonList(alert) + ")");
}

void picker(Simulator& s, const Command& c) {
    auto pickers = shownViewsOf<UIPickerView>();
    if (pickers.empty()) throw c.error("no picker is showing");
    UIPickerView* p = pickers.back();
    touchScreen(s, c);
    bool turned = false;
    loop()->perform([&] { turned = p->userSelectRow(c.integer(1), c.integer(0)); });
    if (!turned) throw c.error("the picker has no row " + c.text(1) + " in component " + c.text(0));
}

void tapButton(Simulator& s, const Command& c) {
    UIButton* button = nullptr;
    for (UIButton* b : shownViewsOf<UIButton>())
        if (b->currentTitle() == c.text(0)) button = b;
    if (!button) throw c.error("no button \"" + c.text(0) + "\" is showing");
    Ref<UIButton> keep(button);
    touchScreen(s, c);
    tapView(s, c, button, "the button \"" + c.text(0) + "\"");
}

void rowSelect(Simulator& s, const Command& c) {
    UITableView* table = shownTable(c);
    Ref<NSIndexPath> path = rowPath(c, table);
    Ref<UITableViewCell> row(table->cellForRowAtIndexPath(path));
    if (!row) throw c.error("row " + c.text(0) + " is not loaded");
    touchScreen(s, c);
    tapView(s, c, row, "row " + c.text(0));
}

void rowDelete(Simulator& s, const Command& c) {
    UITableView* table = shownTable(c);
    Ref<NSIndexPath> path = rowPath(c, table);
    touchScreen(s, c);
    bool sent = false;
    loop()->perform([&] { sent = table->swipeToDeleteRowAtIndexPath(path); });
    if (!sent) throw c.error("row " + c.text(0) + " offers no \"Delete\"");
}

UIToolbar* toolbarIn(UIView* view) {
    UIToolbar* found = nullptr;
    std::function<void(UIView*)> walk = [&](UIView* v) {
        if (auto* t = cast<UIToolbar>(v)) found = t;
        for (const Ref<UIView>& sub : v->subviews())
            walk(sub.get());
    };
    walk(view);
    return found;
}

// The toolbar is pressed only where it shows: inside its row, which clips it unless expanded.
void toolbar(Simulator& s, const Command& c) {
    const std::string& which = c.text(0);
    std::int64_t kind = 0;
    if (which == "share")
        kind = UIBarButtonSystemItemAction;
    else if (which == "play")
        kind = UIBarButtonSystemItemPlay;
    else // edit
        kind = UIBarButtonSystemItemEdit;
    UITableView* table = shownTable(c);
    Ref<NSIndexPath> selected = table->indexPathForSelectedRow();
    UITableViewCell* row = selected ? table->cellForRowAtIndexPath(selected) : nullptr;
    if (!row) throw c.error("no row is selected");
    UIToolbar* bar = toolbarIn(row);
    if (!bar) throw c.error("the selected row has no toolbar");
    for (const Ref<UIBarButtonItem>& item : bar->items()) {
        if (item->systemItem() != kind) continue;
        UIView* view = item->view();
        const CGRect inRow = view ? view->convertRectToView(view->bounds(), row) : CGRectZero;
        const CGRect rowBounds = row->bounds();
        if (!view || inRow.origin.y + inRow.size.height > rowBounds.size.height + 0.5)
            throw c.error("the toolbar of the selected row is hidden (the row is " +
                          std::to_string(static_cast<int>(rowBounds.size.height)) +
                          " points high)");
        Ref<UIView> keep(view);
        touchScreen(s, c);
        tapView(s, c, view, "the " + which + " item");
        return;
    }
    throw c.error("the toolbar has no " + which + " item");
}

void share(Simulator& s, const Command& c) {
    auto sheets = UIActivityViewController::visibleSheets();
    if (sheets.empty()) throw c.error("no share sheet is showing");
    Ref<UIActivityViewController> sheet = sheets.back();
    const auto offered = sheet->activityTitles();
    if (std::find(offered.begin(), offered.end(), c.text(0)) == offered.end()) {
        std::string list;
        for (const auto& t : offered)
            list += (list.empty() ? "\"" : ", \"") + t + "\"";
        throw c.error("the share sheet offers no \"" + c.text(0) + "\" (it offers " + list + ")");
    }
    touchScreen(s, c);
    loop()->perform([&] { sheet->performActivity(c.text(0)); });
}

void touchCancel(Simulator& s, const Command& c) {
    UITouch* finger = UIWindow::screenTouch();
    if (!finger) throw c.error("no finger is down");
    s.host().touch(UITouchPhaseCancelled, finger->locationInView(nullptr));
}

// ---- The dump ----

json dumpAlerts() {
    json out = json::array();
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
        json buttons = json::array();
        for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
            buttons.push_back(alert->buttonTitleAtIndex(i));
        UITextField* field = alert->textFieldAtIndex(0);
        out.push_back({{"title", alert->title()},
                       {"message", alert->message()},
                       {"buttons", buttons},
                       {"text", field ? json(field->text()) : json(nullptr)}});
    }
    return out;
}

json dumpSheets() {
    json out = json::array();
    for (const Ref<UIActivityViewController>& sheet : UIActivityViewController::visibleSheets()) {
        json items = json::array();
        if (Ref<NSArray> list = sheet->activityItems())
            for (const Ref<NSObject>& item : *list)
                items.push_back(cast<NSURL>(item.get()) ? cast<NSURL>(item.get())->pathText()
                                                        : item->description());
        // On a pad the sheet is shown in a popover instead of being presented.
        bool inPopover = false;
        for (const Ref<UIPopoverController>& popover : UIPopoverController::visiblePopovers())
            inPopover = inPopover || popover->contentViewController() == sheet.get();
        out.push_back({{"activities", sheet->activityTitles()},
                       {"items", items},
                       {"presented", sheet->presentingViewController() != nullptr},
                       {"popover", inPopover}});
    }
    return out;
}

json dumpTables() {
    json out = json::array();
    for (UITableView* table : viewsOf<UITableView>()) {
        json rows = json::array();
        for (std::int64_t i = 0; i < table->numberOfRowsInSection(0); ++i) {
            Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(i, 0);
            UITableViewCell* cell = table->cellForRowAtIndexPath(path);
            if (!cell) continue;
            json toolbarItems = json::array();
            if (UIToolbar* bar = toolbarIn(cell))
                for (const Ref<UIBarButtonItem>& item : bar->items())
                    toolbarItems.push_back(item->systemItem());
            rows.push_back({{"title", cell->textLabel()->text()},
                            {"height", table->rectForRowAtIndexPath(path).size.height},
                            {"backgroundColor", colour(cell->backgroundColor())},
                            {"titleColor", colour(cell->textLabel()->textColor())},
                            {"alignment", static_cast<int>(cell->textLabel()->textAlignment())},
                            {"clips", cell->clipsToBounds()},
                            {"toolbar", toolbarItems}});
        }
        auto* header = cast<UILabel>(table->tableHeaderView());
        out.push_back({{"shown", isShown(table)},
                       {"header", header ? json(header->text()) : json(nullptr)},
                       {"rows", rows}});
    }
    return out;
}

json dumpPickers() {
    json out = json::array();
    for (UIPickerView* p : viewsOf<UIPickerView>()) {
        json components = json::array();
        for (std::int64_t k = 0; k < p->numberOfComponents(); ++k) {
            const std::int64_t row = p->selectedRowInComponent(k);
            components.push_back({{"rows", p->numberOfRowsInComponent(k)},
                                  {"selected", row},
                                  {"title", row >= 0 ? p->titleForRow(row, k) : std::string()}});
        }
        out.push_back({{"shown", isShown(p)}, {"components", components}});
    }
    return out;
}

void contribute(const Simulator&, json& state) {
    state["alerts"] = dumpAlerts();
    state["sheets"] = dumpSheets();
    state["tables"] = dumpTables();
    state["pickers"] = dumpPickers();
    json recorders = json::array();
    for (const auto& r : audio::AudioDevice::shared().recorders())
        recorders.push_back({{"path", r.path},
                             {"recording", r.recording},
                             {"metering", r.metering},
                             {"currentTime", r.currentTime},
                             {"averagePower", r.averagePower}});
    state["recorders"] = recorders;
    json players = json::array();
    for (const auto& p : audio::AudioDevice::shared().players())
        players.push_back({{"what", p.what},
                           {"playing", p.playing},
                           {"currentTime", p.currentTime},
                           {"duration", p.duration}});
    state["players"] = players;
    // A memo's name is a file name of the device, which can be any bytes; the dump is JSON, whose
    // text is UTF-8. Bytes that are not UTF-8 show as U+FFFD, wherever in the state they are.
    state = json::parse(state.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

void installMemoCommands(Simulator& simulator) {
    simulator.addCommand("alert-type", alertType);
    simulator.addCommand("alert-tap", alertTap);
    simulator.addCommand("picker", picker);
    simulator.addCommand("tap-button", tapButton);
    simulator.addCommand("row-select", rowSelect);
    simulator.addCommand("row-delete", rowDelete);
    simulator.addCommand("toolbar", toolbar);
    simulator.addCommand("share", share);
    simulator.addCommand("touch-cancel", touchCancel);
    simulator.addStateContributor(contribute);
}

} // namespace sim
