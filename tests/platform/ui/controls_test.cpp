// The controls a host builds its memo screens from: alerts with text fields, tables, pickers,
// toolbars, the share sheet and popovers. Delegates and data sources are run-time classes, as the
// host's are, so every call goes through the runtime with the phone's encodings.
#include "ui_test_support.h"

#include "tests/support/TempRoot.h"

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/ui/UIKit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// What the run-time delegates were told, one line a call: "didSelect 0:2".
std::vector<std::string> calls;

// Writes a path as "section:row". Any other object, null included, becomes "null", so a wrong
// argument shows up in the list of calls and does not crash the helper.
std::string pathText(id path) {
    auto* p = dynamic_cast<NSIndexPath*>(path);
    return p ? std::to_string(p->section()) + ":" + std::to_string(p->row()) : "null";
}

// ---- Alerts ----

UIAlertView* clickedAlert = nullptr;
// Starts as true, so the check for false in the click test passes only if the delegate method has
// really run.
bool clickedWhileVisible = true;
void alertClicked(id, SEL, id alert, std::int64_t index) {
    clickedAlert = dynamic_cast<UIAlertView*>(alert);
    // Visibility has to be read during the call. Once the click has returned the alert is off the
    // screen in any case, and the order of the two could no longer be told.
    clickedWhileVisible = clickedAlert && clickedAlert->isVisible();
    calls.push_back("clicked " + std::to_string(index));
}
void alertDidDismiss(id, SEL, id, std::int64_t index) {
    calls.push_back("didDismiss " + std::to_string(index));
}

// Both methods take the alert and a 64-bit index, hence "@q" after the receiver and selector. The
// functions must keep std::int64_t for the index, because the stated encoding is checked against
// theirs.
Class alertDelegateClass() {
    return uitest::runtimeClass("ControlsAlertDelegate", NSObject::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("alertView:clickedButtonAtIndex:"), rt::imp(alertClicked),
                        "v@:@q");
        class_addMethod(c, rt::sel("alertView:didDismissWithButtonIndex:"),
                        rt::imp(alertDidDismiss), "v@:@q");
    });
}

// The cancel title comes first in the numbering, so "No" is 0, "Yes With Reminder" is 1 and "Yes"
// is 2. The tests below click by these numbers.
Ref<UIAlertView> savePrompt(id delegate) {
    return make<UIAlertView>("Save Recording?", "", delegate, "No",
                             std::vector<std::string>{"Yes With Reminder", "Yes"});
}

TEST(AlertView, ButtonsAreNumberedFromTheCancelButton) {
    Ref<UIAlertView> alert = savePrompt(nullptr);
    // 3 and -1 lie just outside the three buttons; an index without a button gives an empty title.
    const std::vector<std::pair<std::int64_t, std::string>> titles = {
        {0, "No"}, {1, "Yes With Reminder"}, {2, "Yes"}, {3, ""}, {-1, ""}};
    for (const auto& [index, title] : titles)
        EXPECT_EQ(alert->buttonTitleAtIndex(index), title) << index;
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    // A button added later goes to the end. With three buttons numbered 0 to 2, the new one is 3,
    // and that index is what the call returns.
    EXPECT_EQ(alert->addButtonWithTitle("Later"), 3);

    // An empty cancel title means that there is no cancel button: its index is -1 and the first
    // other button moves up to 0.
    Ref<UIAlertView> noCancel =
        make<UIAlertView>("Title", "", nullptr, "", std::vector<std::string>{"Play"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->buttonTitleAtIndex(0), "Play");
}

TEST(AlertView, TheStyleDecidesTheTextFields) {
    struct Case {
        std::int64_t style;
        int fields;
        bool firstSecure;
    };
    for (const Case& c :
         {Case{0, 0, false}, Case{1, 1, true}, Case{2, 1, false}, Case{3, 2, false}}) {
        Ref<UIAlertView> alert = savePrompt(nullptr);
        alert->setAlertViewStyle(c.style);
        // No style has more than two fields, so asking for three indexes also checks that the one
        // past the last gives null.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(alert->textFieldAtIndex(i) != nullptr, i < c.fields) << c.style << " " << i;
        if (c.fields) {
            EXPECT_EQ(alert->textFieldAtIndex(0)->isSecureTextEntry(), c.firstSecure);
        }
    }
    Ref<UIAlertView> alert = savePrompt(nullptr);
    alert->setAlertViewStyle(2);
    // The pointer is kept to show that an unknown style leaves the very same field in place; an
    // alert that rebuilt its fields would give another one.
    UITextField* field = alert->textFieldAtIndex(0);
    alert->setAlertViewStyle(7); // not a style: nothing changes
    EXPECT_EQ(alert->textFieldAtIndex(0), field);
    alert->setAlertViewStyle(0);
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
}

TEST(AlertView, ClickingTakesTheAlertOffScreenAndTellsTheDelegate) {
    calls.clear();
    Ref<NSObject> delegate = class_createInstance(alertDelegateClass());
    // The weak reference follows the alert without keeping it alive. Once the block below ends,
    // only the list of visible alerts can be holding it.
    Weak<UIAlertView> watch;
    {
        Ref<UIAlertView> alert = savePrompt(delegate);
        watch = alert.get();
        EXPECT_FALSE(alert->clickButtonAtIndex(2)) << "an alert that is not shown has no buttons";
        alert->show();
        // Showing an alert that is already shown must not list it twice: the count after the block
        // is 1.
        alert->show();
    }
    ASSERT_TRUE(watch) << "the list of visible alerts keeps a shown alert alive";
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(watch->isVisible());
    const CGRect screen = UIScreen::mainScreen()->bounds();
    uitest::expectPointNear(watch->center(), {screen.size.width / 2, screen.size.height / 2});

    Ref<UIAlertView> second = savePrompt(delegate);
    second->show();
    EXPECT_EQ(UIAlertView::visibleAlerts().back(), second) << "the newest alert is on top";

    EXPECT_FALSE(watch->clickButtonAtIndex(3));
    // The strong reference has to be taken before the click. The click takes the alert off the
    // visible list, which may drop its last owner, and the checks below still use it.
    Ref<UIAlertView> first = watch.lock();
    EXPECT_TRUE(first->clickButtonAtIndex(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"clicked 2", "didDismiss 2"}));
    EXPECT_EQ(clickedAlert, first.get());
    EXPECT_FALSE(clickedWhileVisible) << "the alert leaves the screen before the delegate hears";
    EXPECT_EQ(UIAlertView::visibleAlerts(), (std::vector<Ref<UIAlertView>>{second}));

    calls.clear();
    // A dismissal from code reports only that the alert has gone. The clicked method is kept for
    // real button presses.
    second->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"didDismiss 0"})) << "no click from code";
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

// The shown alert's field edits with a caret after its text: hidden before, moving on with what
// is typed (measured by the installed measure), hidden again when the alert goes.
TEST(AlertView, TheShownFieldEditsWithACaretAfterItsText) {
    // With 10 units a character the caret's movement can be worked out exactly: "abc" moves it by
    // 30, and deleting one character brings it back to 20.
    UIFont::setTextMeasurer([](std::string_view text, double, bool) { return 10.0 * text.size(); });
    Ref<UIAlertView> alert = savePrompt(nullptr);
    alert->setAlertViewStyle(2);
    UITextField* field = alert->textFieldAtIndex(0);
    // Finds the caret as the field's first subview that is not a label. Layout has to run first,
    // because the caret's place after an edit is worked out there.
    auto caret = [&]() -> UIView* {
        field->layoutIfNeeded();
        for (const Ref<UIView>& v : field->subviews())
            if (!cast<UILabel>(v.get())) return v.get();
        return nullptr;
    };
    ASSERT_TRUE(caret());
    EXPECT_TRUE(caret()->isHidden());
    alert->show();
    ASSERT_TRUE(field->isEditing());
    EXPECT_FALSE(caret()->isHidden());
    // The caret's place with no text is taken as the base, so the checks do not depend on the
    // field's inner margin.
    const double empty = caret()->frame().origin.x;
    field->insertText("abc");
    EXPECT_DOUBLE_EQ(caret()->frame().origin.x, empty + 30);
    field->deleteBackward();
    EXPECT_DOUBLE_EQ(caret()->frame().origin.x, empty + 20);
    EXPECT_EQ(field->window(), UIAlertView::alertWindow());
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(caret()->isHidden());
    EXPECT_EQ(field->window(), nullptr);
    // The measurer is set for the whole program, so it is taken out again to keep the fixed widths
    // away from other tests.
    UIFont::setTextMeasurer(nullptr);
}

TEST(AlertView, ADelegateWithoutTheClickMethodIsSkippedWithOneLogLine) {
    // The class is made with no methods at all, so the runtime finds nothing to call for either
    // delegate message.
    Class plain =
        uitest::runtimeClass("ControlsSilentDelegate", NSObject::nativeClass(), [](Class) {});
    Ref<NSObject> delegate = class_createInstance(plain);
    // Two alerts are clicked but one log line is expected: the missing method is reported once,
    // not once for each alert. Both alerts still close as usual.
    for (int i = 0; i < 2; ++i) {
        Ref<UIAlertView> alert = savePrompt(delegate);
        alert->show();
        EXPECT_TRUE(alert->clickButtonAtIndex(1));
        EXPECT_FALSE(alert->isVisible());
    }
    EXPECT_EQ(uitest::logLinesContaining("alertView:clickedButtonAtIndex:"), 1);
}

TEST(AlertView, TheDeviceTypesIntoTheShownField) {
    Ref<UIAlertView> alert = savePrompt(nullptr);
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    UITextField* field = alert->textFieldAtIndex(0);
    field->setText("Recording 1");
    alert->show();
    // Showing the alert is what starts the editing, and typed text then goes to this field.
    // Dismissing the alert ends it, so the same call gives null at the end.
    ASSERT_EQ(UITextField::editingField(), field);

    Ref<NSObject> counter = class_createInstance(
        uitest::runtimeClass("ControlsEditCounter", NSObject::nativeClass(), [](Class c) {
            // The plus turns the lambda into a plain function pointer, whose type gives rt::imp
            // the signature to compare with the stated encoding.
            class_addMethod(c, rt::sel("edited:"), rt::imp(+[](id, SEL, id sender) {
                                calls.push_back(dynamic_cast<UITextField*>(sender)->text());
                            }),
                            "v@:@");
        }));
    calls.clear();
    field->addTarget(counter, rt::sel("edited:"), UIControlEventEditingChanged);
    // Starting from "Recording 1", the delete leaves "Recording ", the insert gives "Recording 0é"
    // in one step, and the second delete leaves "Recording 0". That makes three events, each
    // reporting the text after the change.
    field->deleteBackward();
    field->insertText("0\xC3\xA9"); // "0é"
    field->deleteBackward();        // the two bytes of "é" go together
    EXPECT_EQ(calls,
              (std::vector<std::string>{"Recording ", "Recording 0\xC3\xA9", "Recording 0"}));
    field->setText("Memo");
    EXPECT_EQ(calls.size(), 3u) << "text set by code is not typing";

    alert->clickButtonAtIndex(2);
    EXPECT_EQ(field->text(), "Memo") << "the text outlives the alert for its delegate to read";
    EXPECT_EQ(UITextField::editingField(), nullptr);
}

// ---- Tables ----

// The data source and delegate of the tables below: `rowCount` rows of the given heights, cells
// made once and handed out again, as a host's long-lived rows are.
std::int64_t rowCount = 0;
// A row without an entry reads as height 0, because the lookup in heightAt adds a missing key with
// a zero value.
std::map<std::int64_t, double> heights;
std::vector<Ref<UITableViewCell>> cells;
bool cancelSelection = false;
bool editable = true;
// Not an owner: the fixture points it at its own table before each test, since a plain function
// cannot reach the fixture.
UITableView* deleting = nullptr; // the commit method deletes from this table

std::int64_t sectionsIn(id, SEL, id) {
    calls.push_back("sections");
    return 1;
}
std::int64_t rowsIn(id, SEL, id, std::int64_t) {
    calls.push_back("rows");
    return rowCount;
}
Ref<NSObject> cellAt(id, SEL, id, id path) {
    calls.push_back("cell " + pathText(path));
    // The checked access throws if the table asks for a row beyond the cells, so a wrong row count
    // shows at once.
    return cells.at(static_cast<std::size_t>(dynamic_cast<NSIndexPath*>(path)->row()));
}
double heightAt(id, SEL, id, id path) {
    calls.push_back("height " + pathText(path));
    return heights[dynamic_cast<NSIndexPath*>(path)->row()];
}
// The returned path is the row to select. Null stops the selection, and cancelSelection lets a
// test choose that answer.
Ref<NSObject> willSelect(id, SEL, id, id path) {
    calls.push_back("willSelect " + pathText(path));
    return cancelSelection ? nullptr : Ref<NSObject>(path);
}
Ref<NSObject> willDeselect(id, SEL, id, id path) {
    calls.push_back("willDeselect " + pathText(path));
    return Ref<NSObject>(path);
}
void didSelect(id, SEL, id, id path) {
    calls.push_back("didSelect " + pathText(path));
}
void didDeselect(id, SEL, id, id path) {
    calls.push_back("didDeselect " + pathText(path));
}
bool canEdit(id, SEL, id, id path) {
    calls.push_back("canEdit " + pathText(path));
    return editable;
}
// The data has to shrink before the table hears of it: the table compares its own count less the
// deleted rows with what the data source now says. Deleting first and lowering rowCount afterwards
// would look like an invalid update.
void commit(id, SEL, id, std::int64_t style, id path) {
    calls.push_back("commit " + std::to_string(style) + " " + pathText(path));
    auto* p = dynamic_cast<NSIndexPath*>(path);
    cells.erase(cells.begin() + p->row());
    // Moves the heights below the deleted row up by one. Deleting row 1 of 40, 121, 40 copies the
    // last 40 into place 1; the old entry at 2 stays, but is not asked for once rowCount is 2.
    for (std::int64_t r = p->row(); r + 1 < rowCount; ++r)
        heights[r] = heights[r + 1];
    --rowCount;
    deleting->deleteRowsAtIndexPaths(NSArray::arrayWithObjects({Ref<NSObject>(path)}),
                                     UITableViewRowAnimationLeft);
}

// One class serves as data source and delegate. Each encoding spells out its function's types,
// such as "q@:@q" for a row count that takes the table and a section number.
Class tableClass() {
    return uitest::runtimeClass("ControlsTableSource", NSObject::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("numberOfSectionsInTableView:"), rt::imp(sectionsIn), "q@:@");
        class_addMethod(c, rt::sel("tableView:numberOfRowsInSection:"), rt::imp(rowsIn), "q@:@q");
        class_addMethod(c, rt::sel("tableView:cellForRowAtIndexPath:"), rt::imp(cellAt), "@@:@@");
        class_addMethod(c, rt::sel("tableView:heightForRowAtIndexPath:"), rt::imp(heightAt),
                        "d@:@@");
        class_addMethod(c, rt::sel("tableView:willSelectRowAtIndexPath:"), rt::imp(willSelect),
                        "@@:@@");
        class_addMethod(c, rt::sel("tableView:willDeselectRowAtIndexPath:"), rt::imp(willDeselect),
                        "@@:@@");
        class_addMethod(c, rt::sel("tableView:didSelectRowAtIndexPath:"), rt::imp(didSelect),
                        "v@:@@");
        class_addMethod(c, rt::sel("tableView:didDeselectRowAtIndexPath:"), rt::imp(didDeselect),
                        "v@:@@");
        class_addMethod(c, rt::sel("tableView:canEditRowAtIndexPath:"), rt::imp(canEdit), "B@:@@");
        class_addMethod(c, rt::sel("tableView:commitEditingStyle:forRowAtIndexPath:"),
                        rt::imp(commit), "v@:@q@");
    });
}

Ref<NSIndexPath> row(std::int64_t r) {
    return NSIndexPath::indexPathForRow(r, 0);
}

// A table of three rows under a header, loaded and ready. SetUp resets every global the delegate
// functions use, so that no test sees the rows or calls of the one before.
struct TableView : ::testing::Test {
    Ref<NSObject> source = class_createInstance(tableClass());
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 320, 568), UITableViewStylePlain);
    void SetUp() override {
        calls.clear();
        rowCount = 3;
        // The middle row is taller than the others, so a layout that gave all rows one height, or
        // mixed them up, would put the frames in the wrong place.
        heights = {{0, 40}, {1, 121}, {2, 40}};
        cells.clear();
        for (int i = 0; i < 3; ++i) {
            cells.push_back(make<UITableViewCell>(UITableViewCellStyleDefault, ""));
            cells.back()->textLabel()->setText("Recording " + std::to_string(i + 1));
        }
        cancelSelection = false;
        editable = true;
        deleting = table.get();
        // The header is made only 20 wide on purpose: the table has to stretch it to its own 320
        // and keep just the height of 60.
        Ref<UILabel> header = make<UILabel>(CGRectMake(0, 0, 20, 60));
        header->setText("vMemo's");
        table->setTableHeaderView(header);
        table->setDataSource(source);
        table->setDelegate(source);
        // The load comes last, when source and delegate are both in place. The calls it makes are
        // still in the list when a test body starts.
        table->reloadData();
    }
    // Compares the number of rows and each cell's frame and parent. The ASSERT lines leave only
    // this helper, so a test goes on after a failure here.
    void expectRowFrames(const std::vector<CGRect>& frames) {
        ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<std::int64_t>(frames.size()));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            UITableViewCell* cell = table->cellForRowAtIndexPath(row(static_cast<int>(i)));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->superview(), table.get());
            uitest::expectRectNear(cell->frame(), frames[i]);
        }
    }
};

TEST_F(TableView, ReloadAsksTheDataSourceAndLaysTheRowsOutUnderTheHeader) {
    // The heights of all rows are asked before the first cell, because every row's position
    // depends on the heights above it.
    EXPECT_EQ(calls, (std::vector<std::string>{"sections", "rows", "height 0:0", "height 0:1",
                                               "height 0:2", "cell 0:0", "cell 0:1", "cell 0:2"}));
    uitest::expectRectNear(table->tableHeaderView()->frame(), CGRectMake(0, 0, 320, 60));
    // Each row starts where the one above it ends: 60 for the header, 60 + 40 = 100, 100 + 121 =
    // 221, and 221 + 40 = 261, which is also the content height.
    expectRowFrames(
        {CGRectMake(0, 60, 320, 40), CGRectMake(0, 100, 320, 121), CGRectMake(0, 221, 320, 40)});
    EXPECT_EQ(table->contentSize().height, 261);
    EXPECT_EQ(table->cellForRowAtIndexPath(row(1)), cells[1].get());
    // The label keeps 15 free on either side, so 320 - 30 = 290, and it takes the full height of
    // its row.
    uitest::expectRectNear(cells[1]->textLabel()->frame(), CGRectMake(15, 0, 290, 121));
    EXPECT_EQ(table->visibleCells().size(), 3u);
    table->setFrame(CGRectMake(0, 0, 320, 100));
    table->setContentOffset({0, 150}); // shows 150 to 250: rows 1 and 2
    // Row 0 ends at 100, above the shown part. Row 1 reaches from 100 to 221 and row 2 starts
    // there, so both are only partly in view and still count as visible.
    EXPECT_EQ(table->visibleCells(), (std::vector<Ref<UITableViewCell>>{cells[1], cells[2]}));
}

TEST_F(TableView, TappingSelectsThroughTheDelegateAndMovesTheSelection) {
    struct Tap {
        std::int64_t row;
        bool cancel;
        std::vector<std::string> calls;
        std::int64_t selectedAfter;
    };
    // The taps build on one another, so their order matters. The second finds row 1 selected and
    // has to deselect it; the last is refused by the delegate and leaves row 2 as it was.
    const Tap taps[] = {
        {1, false, {"willSelect 0:1", "didSelect 0:1"}, 1},
        {2, false, {"willSelect 0:2", "willDeselect 0:1", "didDeselect 0:1", "didSelect 0:2"}, 2},
        {2, false, {"willSelect 0:2", "didSelect 0:2"}, 2}, // the phone does not toggle
        {0, true, {"willSelect 0:0"}, 2},
    };
    for (const Tap& t : taps) {
        calls.clear();
        cancelSelection = t.cancel;
        EXPECT_EQ(table->tapRowAtIndexPath(row(t.row)), !t.cancel) << t.row;
        EXPECT_EQ(calls, t.calls) << t.row;
        ASSERT_TRUE(table->indexPathForSelectedRow());
        EXPECT_EQ(table->indexPathForSelectedRow()->row(), t.selectedAfter);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(cells[r]->isSelected(), r == t.selectedAfter) << t.row << " " << r;
    }
    calls.clear();
    // The table has rows 0 to 2, so row 3 is refused before the delegate is asked.
    EXPECT_FALSE(table->tapRowAtIndexPath(row(3)));
    table->deselectRowAtIndexPath(row(2), false);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(calls.empty()) << "neither a missing row nor code's deselection asks the delegate";
}

TEST_F(TableView, ATapOnARowThroughTheWindowSelectsItAndADragDoesNot) {
    Ref<UIWindow> window = make<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(table);
    calls.clear();
    // With the table at the window's origin, y 150 falls in row 1, which covers 100 to 221. The
    // finger drifts by 2 and 1 before it lifts, which is still a tap.
    window->sendTouch(UITouchPhaseBegan, {100, 150});
    window->sendTouch(UITouchPhaseEnded, {102, 151});
    EXPECT_EQ(calls, (std::vector<std::string>{"willSelect 0:1", "didSelect 0:1"}));

    calls.clear();
    window->sendTouch(UITouchPhaseBegan, {100, 80});
    // The touch starts in row 0 and moves up by 40, which makes it a drag. The row then gets
    // neither a selection nor a highlight that stays on.
    window->sendTouch(UITouchPhaseMoved, {100, 40});
    window->sendTouch(UITouchPhaseEnded, {100, 40});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(cells[0]->isHighlighted());
}

// The touch screen: the alert window (its dimming view and the alert) lies over the window and
// takes every new touch; its buttons answer them.
TEST_F(TableView, AShownAlertTakesEveryNewTouchAndItsButtonsAnswerIt) {
    Ref<UIWindow> window = make<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(table);
    Ref<NSObject> delegate = class_createInstance(alertDelegateClass());
    Ref<UIAlertView> alert = savePrompt(delegate);
    alert->show();
    UIButton* yes = alert->buttonViewAtIndex(2);
    ASSERT_TRUE(yes);
    const CGRect b = yes->bounds();
    // Converting to a null view gives the point outside any single view's coordinates, which is
    // what the screen touches below need. The middle of the button is used so that the point is
    // clearly on it.
    const CGPoint onYes = yes->convertPointToView(
        CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr);

    calls.clear();
    // The touch is delivered from the screen and not to one window, so the choice between the
    // table's window and the alert's is part of what is tested.
    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseBegan,
                                 {10, 150}); // on row 1, beside the alert
    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseEnded, {10, 150});
    EXPECT_TRUE(calls.empty()) << "the table below the alert saw the touch";
    EXPECT_TRUE(alert->isVisible());
    ASSERT_TRUE(UIAlertView::alertWindow());
    // The alert window comes last in the list, which means on top, and so it is the first to be
    // offered a touch.
    EXPECT_EQ(UIWindow::windowsFrom(window.get()),
              (std::vector<UIWindow*>{window.get(), UIAlertView::alertWindow()}));

    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseBegan, onYes);
    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseEnded, onYes);
    EXPECT_EQ(calls, (std::vector<std::string>{"clicked 2", "didDismiss 2"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::alertWindow()->isHidden()) << "no alert: the window goes";

    calls.clear();
    // The same point as before the dismissal. Now that the alert window is hidden, the touch gets
    // through to row 1.
    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseBegan, {10, 150});
    UIWindow::deliverScreenTouch(window.get(), UITouchPhaseEnded, {10, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"willSelect 0:1", "didSelect 0:1"}));
}

TEST_F(TableView, EndUpdatesAsksTheHeightsAgainAndMovesTheRowsBelow) {
    calls.clear();
    // Rows 0 and 1 trade heights without the table being told; only the update block makes it ask
    // again.
    heights = {{0, 121}, {1, 40}, {2, 40}};
    table->beginUpdates();
    // Update blocks nest, so the first end only closes the inner one. The heights are asked once,
    // at the second end, and no cell is asked for again.
    table->beginUpdates();
    table->endUpdates();
    EXPECT_TRUE(calls.empty()) << "only the outermost end asks";
    table->endUpdates();
    EXPECT_EQ(calls, (std::vector<std::string>{"height 0:0", "height 0:1", "height 0:2"}));
    // With the taller row first, row 1 starts at 60 + 121 = 181. Row 2 stays at 221, because the
    // two heights still add up to the same.
    expectRowFrames(
        {CGRectMake(0, 60, 320, 121), CGRectMake(0, 181, 320, 40), CGRectMake(0, 221, 320, 40)});
}

TEST_F(TableView, SwipeToDeleteAsksCanEditAndCommitsTheDeleteStyle) {
    editable = false;
    calls.clear();
    EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath(row(1)));
    // A refusal ends the swipe at the question: there is no commit call and the data stays whole.
    EXPECT_EQ(calls, (std::vector<std::string>{"canEdit 0:1"}));

    editable = true;
    table->tapRowAtIndexPath(row(2));
    // The commit method erases this cell from the vector, so a reference of the test's own keeps
    // it alive for the check of its parent.
    Ref<UITableViewCell> gone = cells[1];
    calls.clear();
    EXPECT_TRUE(table->swipeToDeleteRowAtIndexPath(row(1)));
    // Only the first two calls are fixed. What the table asks its source after the deletion is
    // left open, hence "at least two".
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "canEdit 0:1");
    EXPECT_EQ(calls[1], "commit 1 0:1");
    EXPECT_EQ(gone->superview(), nullptr);
    expectRowFrames({CGRectMake(0, 60, 320, 40), CGRectMake(0, 100, 320, 40)});
    // The vector has shrunk, so cells[1] is now the cell that was in row 2, and the table must
    // give that same object for row 1.
    EXPECT_EQ(table->cellForRowAtIndexPath(row(1)), cells[1].get());
    ASSERT_TRUE(table->indexPathForSelectedRow());
    // Row 2 was selected before the deletion. With row 1 gone that row moves up, so the selected
    // index goes from 2 to 1.
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 1) << "the selection stays on its row";
}

TEST_F(TableView, ADeletionTheDataSourceDoesNotAgreeWithIsLoggedAndReloaded) {
    // The table holds 3 rows and is told to drop one, so it expects 2, while the data source still
    // answers 3. It logs the conflict and loads again, so row 0 is back in place.
    table->deleteRowsAtIndexPaths({row(0)}, UITableViewRowAnimationLeft); // still 3 rows
    EXPECT_EQ(uitest::logLinesContaining("invalid update"), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(cells[0]->superview(), table.get());
}

// ---- Pickers ----

std::int64_t pickerComponents(id, SEL, id) {
    return 2;
}
std::int64_t pickerRows(id, SEL, id, std::int64_t component) {
    return component == 0 ? 24 : component == 1 ? 60 : 0;
}
// Rows count from 0 in both parts, but the minutes start at 1: row 0 reads "1 min" and row 59 "60
// min". The hours show the row number itself.
Ref<NSObject> pickerTitle(id, SEL, id, std::int64_t r, std::int64_t component) {
    if (component == 0) return NSString::stringWithFormat("%ld hours", r);
    if (component == 1) return NSString::stringWithFormat("%ld min", r + 1);
    return nullptr;
}
void pickerSelected(id, SEL, id, std::int64_t r, std::int64_t component) {
    calls.push_back("didSelect " + std::to_string(r) + " in " + std::to_string(component));
}

TEST(PickerView, AskComponentsRowsAndTitlesAndOnlyTheUserNotifies) {
    Ref<NSObject> source = class_createInstance(
        uitest::runtimeClass("ControlsPickerSource", NSObject::nativeClass(), [](Class c) {
            class_addMethod(c, rt::sel("numberOfComponentsInPickerView:"),
                            rt::imp(pickerComponents), "q@:@");
            class_addMethod(c, rt::sel("pickerView:numberOfRowsInComponent:"), rt::imp(pickerRows),
                            "q@:@q");
            class_addMethod(c, rt::sel("pickerView:titleForRow:forComponent:"),
                            rt::imp(pickerTitle), "@@:@qq");
            class_addMethod(c, rt::sel("pickerView:didSelectRow:inComponent:"),
                            rt::imp(pickerSelected), "v@:@qq");
        }));
    Ref<UIPickerView> picker = make<UIPickerView>(CGRectMake(0, 0, 320, 160));
    picker->setDataSource(source);
    picker->setDelegate(source);
    // Cleared after the source and delegate are set, so the empty list checked further down is
    // about selections only.
    calls.clear();

    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 24);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 60);
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->titleForRow(23, 0), "23 hours");
    EXPECT_EQ(picker->titleForRow(0, 1), "1 min");
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // A component that does not exist answers -1, so it cannot be taken for a selection of row 0.
    EXPECT_EQ(picker->selectedRowInComponent(2), -1);

    struct Select {
        std::int64_t row, component, expected;
    };
    // Code may ask for a row out of range and gets the nearest one: 100 in a part of 60 rows
    // becomes 59, and -3 becomes 0.
    for (const Select& s : {Select{5, 0, 5}, Select{100, 1, 59}, Select{-3, 0, 0}}) {
        picker->selectRow(s.row, s.component, true);
        EXPECT_EQ(picker->selectedRowInComponent(s.component), s.expected) << s.row;
    }
    EXPECT_TRUE(calls.empty()) << "the code's own selection is not reported";
    EXPECT_EQ(picker->selectionLabels()[1]->text(), "60 min");

    // The user's path notifies the delegate, and it refuses a bad row where selectRow moves to the
    // nearest one: row 60 and the missing component 2 change nothing and report nothing.
    EXPECT_TRUE(picker->userSelectRow(3, 1));
    EXPECT_FALSE(picker->userSelectRow(60, 1));
    EXPECT_FALSE(picker->userSelectRow(0, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"didSelect 3 in 1"}));
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    // The hours were last set by the -3 above, which became row 0. The user's choice in the
    // minutes must not disturb them.
    EXPECT_EQ(picker->selectionLabels()[0]->text(), "0 hours");
    EXPECT_EQ(picker->selectionLabels()[1]->text(), "4 min");
}

// ---- Toolbars ----

int plays = 0;
UIBarButtonItem* playSender = nullptr;

TEST(Toolbar, APlayItemSendsItsActionWhenPressedAndWhenItsPlaceIsTouched) {
    Ref<NSObject> target = class_createInstance(
        uitest::runtimeClass("ControlsToolbarTarget", NSObject::nativeClass(), [](Class c) {
            // Keeps the sender, so the test can check that the action gets the bar item itself and
            // not the button that draws it.
            class_addMethod(c, rt::sel("playRecording:"), rt::imp(+[](id, SEL, id sender) {
                                ++plays;
                                playSender = dynamic_cast<UIBarButtonItem*>(sender);
                            }),
                            "v@:@");
            class_addMethod(c, rt::sel("shareRecording"), rt::imp(+[](id, SEL) {}), "v@:");
        }));
    // A null action is meant for the flexible spaces. The target is held by the test, which
    // outlives every press made below.
    auto item = [&](std::int64_t system, const char* action) {
        return make<UIBarButtonItem>(system, target.get(), action ? rt::sel(action) : nullptr);
    };
    Ref<UIBarButtonItem> play = item(UIBarButtonSystemItemPlay, "playRecording:");
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 70, 320, 50));
    toolbar->setItems({item(UIBarButtonSystemItemAction, "shareRecording"),
                       item(UIBarButtonSystemItemFlexibleSpace, nullptr), play,
                       item(UIBarButtonSystemItemFlexibleSpace, nullptr),
                       item(UIBarButtonSystemItemEdit, "editRecording")},
                      true);
    EXPECT_EQ(play->systemItem(), 17);
    ASSERT_NE(play->view(), nullptr);
    EXPECT_EQ(cast<UIButton>(play->view())->currentTitle(), "Play");

    // Left to right; the two flexible spaces share the room equally.
    const std::vector<Ref<UIBarButtonItem>> items = toolbar->items();
    const CGRect share = items[0]->view()->frame(), mid = play->view()->frame(),
                 edit = items[4]->view()->frame();
    // A flexible space only takes up room and has no view, so code that walks the items has to
    // expect null here.
    EXPECT_EQ(items[1]->view(), nullptr);
    EXPECT_EQ(share.origin.x, 12);
    EXPECT_NEAR(CGRectGetMaxX(edit), 320 - 12, 1e-9);
    // The gap on either side of the play item is compared, not its position, so the test holds
    // whatever the widths of the buttons turn out to be.
    EXPECT_NEAR(mid.origin.x - CGRectGetMaxX(share), edit.origin.x - CGRectGetMaxX(mid), 1e-9);
    EXPECT_EQ(mid.size.height, 50);

    plays = 0;
    EXPECT_TRUE(play->press());
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(playSender, play.get());

    Ref<UIWindow> window = make<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(toolbar);
    // Item frames are relative to the toolbar, which sits at y 70 in the window and is 50 high.
    // Its middle is therefore at 70 + 25 = 95, while x needs no shift.
    const CGPoint place{CGRectGetMidX(mid), 70 + 25};
    window->sendTouch(UITouchPhaseBegan, place);
    window->sendTouch(UITouchPhaseEnded, place);
    EXPECT_EQ(plays, 2);
    // 20 to the right of the first item lies in the gap before the play item. No button is there,
    // so the count stays at 2.
    window->sendTouch(UITouchPhaseBegan, {CGRectGetMaxX(share) + 20, 95}); // a flexible space
    window->sendTouch(UITouchPhaseEnded, {CGRectGetMaxX(share) + 20, 95});
    EXPECT_EQ(plays, 2);

    // The two presses fail for different reasons: the play item is disabled, and the edit item's
    // action is missing on the target, which is also logged.
    play->setEnabled(false);
    EXPECT_FALSE(play->press());
    EXPECT_FALSE(items[4]->press()) << "editRecording is not implemented";
    EXPECT_EQ(uitest::logLinesContaining("editRecording"), 1);
    EXPECT_EQ(plays, 2);
}

// ---- The share sheet and popovers ----

struct ShareSheet : ::testing::Test {
    // As the first member, the root is destroyed last, after the window and the presenter that the
    // tests show their sheets on.
    testsupport::TempRoot root;
    const std::string memo = "/var/mobile/Library/Ondaline/timers/recordings/Recording 1.m4a";
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> presenter = make<UIViewController>();
    void SetUp() override {
        root.write(memo, "m4a bytes");
        // The folder is set on the class and not on one sheet, so each test has to point it at its
        // own temporary root.
        UIActivityViewController::setSharedFolder(root.path() / "shared");
        window->makeKeyAndVisible();
        window->setRootViewController(presenter);
    }
    // Makes a new sheet for the memo at each call. The file is named by its path on the phone,
    // which lets a test take the file away before the sheet copies it.
    Ref<UIActivityViewController> sheet() {
        return make<UIActivityViewController>(
            NSArray::arrayWithObjects({NSURL::fileURLWithPath(memo)}), nullptr);
    }
};

TEST_F(ShareSheet, SaveToFilesCopiesIntoTheSharedFolderWithoutReplacing) {
    std::vector<std::pair<std::string, bool>> finished;
    // The number goes before the extension and starts at 2. Each round finds the files of the
    // rounds before it and takes the next free name.
    const char* expected[] = {"Recording 1.m4a", "Recording 1 2.m4a", "Recording 1 3.m4a"};
    for (const char* name : expected) {
        Ref<UIActivityViewController> s = sheet();
        EXPECT_EQ(s->activityTitles(), (std::vector<std::string>{"Save to Files", "Cancel"}));
        s->setCompletionHandler(
            [&](const std::string& activity, bool done) { finished.emplace_back(activity, done); });
        presenter->presentViewController(s, true, nullptr);
        EXPECT_EQ(UIActivityViewController::visibleSheets(),
                  (std::vector<Ref<UIActivityViewController>>{s}));
        // An activity the sheet does not list is refused without closing it, so the real one can
        // still be chosen on the next line.
        EXPECT_FALSE(s->performActivity("Mail")) << "not offered";
        EXPECT_TRUE(s->performActivity("Save to Files"));
        EXPECT_EQ(s->savedFiles(),
                  (std::vector<std::filesystem::path>{root.path() / "shared" / name}));
        // Reads the copy back as raw bytes, so the test covers the content and not only the name.
        std::ifstream in(root.path() / "shared" / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "m4a bytes") << name;
        EXPECT_EQ(presenter->presentedViewController(), nullptr) << "the sheet closes itself";
    }
    EXPECT_TRUE(UIActivityViewController::visibleSheets().empty());
    // Three rounds give three reports. The refused "Mail" adds none, so the handler runs only for
    // an activity that was carried out.
    EXPECT_EQ(finished, (std::vector<std::pair<std::string, bool>>(3, {"Save to Files", true})));

    // With the memo gone there is nothing to copy: saving fails with a log line, while "Cancel"
    // still works because it needs no file.
    std::filesystem::remove(root.host(memo));
    Ref<UIActivityViewController> missing = sheet();
    EXPECT_FALSE(missing->performActivity("Save to Files"));
    EXPECT_EQ(uitest::logLinesContaining("is not a file"), 1);
    EXPECT_TRUE(missing->performActivity("Cancel"));
}

TEST_F(ShareSheet, OnAPadTheSheetShowsInAPopoverAtItsToolbarItem) {
    // The bar covers y 500 to 550 of the window, near its lower end, which forces the popover to
    // open above it.
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 500, 320, 50));
    Ref<UIBarButtonItem> shareItem =
        make<UIBarButtonItem>(UIBarButtonSystemItemAction, nullptr, nullptr);
    toolbar->setItems({shareItem});
    window->addSubview(toolbar);

    Ref<UIActivityViewController> s = sheet();
    // Watches the popover without owning it, so the checks show who keeps it alive: the visible
    // list while it is shown, and nobody after it closes.
    Weak<UIPopoverController> watch;
    {
        Ref<UIPopoverController> popover = make<UIPopoverController>(s.get());
        popover->setPopoverContentSize({300, 200});
        popover->presentPopoverFromBarButtonItem(shareItem, UIPopoverArrowDirectionAny, true);
        watch = popover.get();
    }
    ASSERT_TRUE(watch) << "a visible popover is kept by the list of visible popovers";
    EXPECT_TRUE(watch->isPopoverVisible());
    // The arrow points from the popover to the item, so a downward arrow means that the popover
    // lies above the bar. The check that its lower edge is at most 500 agrees with this.
    EXPECT_EQ(watch->popoverArrowDirection(), UIPopoverArrowDirectionDown) << "no room below";
    EXPECT_EQ(s->view()->superview(), window.get());
    const CGRect frame = s->view()->frame();
    EXPECT_LE(CGRectGetMaxY(frame), 500);
    EXPECT_EQ(frame.size.width, 300);
    EXPECT_EQ(UIActivityViewController::visibleSheets(),
              (std::vector<Ref<UIActivityViewController>>{s}));

    // The sheet's own "Cancel" button, touched through the window, closes the popover.
    UIButton* cancel = nullptr;
    // The sheet's button is found by its title, so the test does not depend on where the sheet
    // puts it or on the order of its subviews.
    for (const Ref<UIView>& v : s->view()->subviews())
        if (auto* b = cast<UIButton>(v.get()); b && b->currentTitle() == "Cancel") cancel = b;
    ASSERT_NE(cancel, nullptr);
    // The middle of the button is converted out of its own coordinates, because the window's touch
    // needs a point in the window.
    const CGPoint at = cancel->convertPointToView(
        {cancel->bounds().size.width / 2, cancel->bounds().size.height / 2}, nullptr);
    window->sendTouch(UITouchPhaseBegan, at);
    window->sendTouch(UITouchPhaseEnded, at);
    // Closing takes the popover off the visible list, which held its last strong reference, so the
    // weak one is now empty. The sheet itself lives on through the test's own reference and has
    // only lost its place in the window.
    EXPECT_FALSE(watch);
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
    EXPECT_EQ(s->view()->superview(), nullptr);
}

} // namespace
