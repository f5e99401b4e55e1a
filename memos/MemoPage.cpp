#include "memos/MemoPage.h"

#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "meter/MeterState.h"
#include "settings/Preferences.h"

namespace ondaline {

Ref<UIPickerView> timerPicker;
Ref<UIButton> setReminderButton;
Ref<UIButton> deleteButton;
Ref<UIButton> autoPlayButton;
Ref<NSTimer> timerChecker;

namespace {

CGRect screenBounds() {
    return UIScreen::mainScreen()->bounds();
}

// The reminder panel's buttons: system buttons with a bold red title of 26 points.
Ref<UIButton> makePanelButton(const char* title, CGRect frame, id target, const char* action) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
    Ref<UIAttributedText> text =
        make<UIAttributedText>(title, UIFont::boldSystemFontOfSize(26), UIColor::redColor());
    button->setAttributedTitle(text, UIControlStateNormal);
    button->setFrame(frame);
    button->addTarget(target, rt::sel(action), UIControlEventTouchUpInside);
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

void firstRun(id controller) {
    prepareStore();
    // An earlier reminder-check timer is not invalidated.
    startReminderCheck(controller);
    createMeteringRecorder();
    setUpAudioSession();
    // Metering that is already running is left alone.
    if (!meteringRecorder.isRecording()) {
        NSLog("recorder started:loadView");
        startMetering(controller);
    }
}

void buildTable(id controller) {
    const CGRect bounds = screenBounds();
    memoLibrary.table = make<UITableView>(bounds, UITableViewStylePlain);
    memoLibrary.table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
    memoLibrary.table->setDelegate(controller);
    memoLibrary.table->setDataSource(controller);
    memoLibrary.table->setAllowsMultipleSelectionDuringEditing(false);

    Ref<UILabel> header = make<UILabel>(CGRectMake(0, 0, 20, 60));
    header->setTextColor(UIColor::blueColor());
    header->setBackgroundColor(UIColor::blackColor());
    header->setOpaque(true);
    header->setFont(UIFont::boldSystemFontOfSize(18));
    header->setText("vMemo's");
    memoLibrary.table->setTableHeaderView(header);
    memoLibrary.table->reloadData();
}

void buildReminderPanel(id controller) {
    const CGRect bounds = screenBounds();
    const double W = bounds.size.width, H = bounds.size.height;
    timerPicker = make<UIPickerView>(CGRectMake(0, 0, W, H / 3));
    timerPicker->setDelegate(controller);
    timerPicker->setDataSource(controller);
    timerPicker->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleHeight);
    // The three buttons sit right under the picker. On a 320 × 480 screen it ends at y 160, where
    // "Delete" covers x 5 to 90, "Auto" 125 to 195 and "Set" 270 to 320.
    setReminderButton =
        makePanelButton("Set", CGRectMake(W - 50, H / 3, 50, 40), controller, "setTimerRecording");
    deleteButton =
        makePanelButton("Delete", CGRectMake(5, H / 3, 85, 40), controller, "deleteTimerRecording");
    autoPlayButton = makePanelButton("Auto", CGRectMake(W * 0.5 - 35, H / 3, 70, 40), controller,
                                     "autoPlayTimerRecording");
}

} // namespace

void startReminderCheck(id controller) {
    // Repeats until invalidated, sending `timerChecker` to the controller, which the timer retains
    // meanwhile.
    timerChecker = NSTimer::scheduledTimerWithTimeInterval(kReminderCheckInterval, controller,
                                                           rt::sel("timerChecker"), nullptr, true);
}

void noteSetButtonOn(id controller, bool logTitles) {
    Ref<UIView> view = msgSend<Ref<UIView>>(controller, "view");
    if (!view) return;
    for (const Ref<UIView>& sub : view->subviews()) {
        auto* button = cast<UIButton>(sub.get());
        if (!button) continue;
        if (logTitles) NSLog("%@", button->titleLabel());
        if (button->titleLabel() && button->titleLabel()->text() == "Set")
            memoSession.setButtonSeen = true;
    }
}

void loadMemoPage(id self, bool firstRunSinceLoad) {
    loadPreferences();
    NSLog("loadView method...");
    memoLibrary.expandedRow = -1;
    noteSetButtonOn(self, true);
    if (firstRunSinceLoad) firstRun(self);

    loadStore();
    memoLibrary.rows = make<NSMutableArray>();
    for (const Ref<NSString>& memo : listMemoNames())
        memoLibrary.rows->addObject(makeMemoRow(memo, entryOf(recordingPrefs, memo) != nullptr));

    buildTable(self);
    buildReminderPanel(self);
}

} // namespace ondaline
