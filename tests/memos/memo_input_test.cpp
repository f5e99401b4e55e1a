// Outside input the memo library must survive: names typed into the save prompt and the rename
// alert, reminder and auto-play lists that are missing, garbage or hold the wrong types, and memo
// files that are not audio.
#include "memos/FailureAlert.h"
#include "memos/MemoList.h"
#include "memos/MemoPage.h"
#include "memos/MemoRecorder.h"
#include "memos/MemoSession.h"
#include "memos/MemoStore.h"
#include "memos/Playback.h"
#include "memos/Reminders.h"
#include "memos/SavePrompt.h"
#include "meter/MeterState.h"
#include "platform/audio/AudioDevice.h"
#include "settings/Preferences.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <set>

using namespace ondaline;
using testsupport::TempRoot;

namespace {

// The trailing slash matters: recording() appends the name directly, so "Memo" becomes
// ".../recordings/Memo.m4a".
constexpr const char* kRecordings = "/var/mobile/Library/Ondaline/timers/recordings/";
SEL alertSelector() {
    return rt::sel("alertView:clickedButtonAtIndex:");
}

// Every regular file under the device root, as phone paths.
std::set<std::string> filesUnder(const TempRoot& root) {
    // A set lets a test compare the complete contents of the root, so a leftover scratch file or a
    // memo written outside the recordings folder fails it. Folders are walked but not listed.
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.path()))
        if (e.is_regular_file())
            out.insert("/" + std::filesystem::relative(e.path(), root.path()).string());
    return out;
}

std::string recording(const std::string& name) {
    return kRecordings + name + ".m4a";
}

// The body goes in unescaped, so it has to be well-formed XML already.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

// A short real recording at a phone path.
void recordAudio(const std::string& phonePath) {
    std::filesystem::create_directories(foundation::DeviceRoot::resolve(phonePath).parent_path());
    Ref<AVAudioRecorder> r = AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(phonePath),
                                                          recorderSettings(), nullptr);
    // A failed assertion returns from this helper only; the calling test carries on without the
    // recording.
    ASSERT_TRUE(r);
    r->record();
    // The run loop has to turn between record and stop for the recorder to capture half a second
    // of sound.
    NSRunLoop::mainRunLoop()->runFor(0.5);
    r->stop();
}

// Starts a new array each time, so no titles from an earlier case remain in the list.
void useRows(std::initializer_list<const char*> titles) {
    memoLibrary.rows = make<NSMutableArray>();
    for (const char* t : titles)
        memoLibrary.rows->addObject(makeMemoRow(make<NSString>(t), false));
}

} // namespace

TEST(TypedNames, EverySaveEndsInAMemoInsideTheRecordingsFolder) {
    const std::string emoji = "\xF0\x9F\x8E\xA4";
    struct Case {
        std::string typed;
        std::string savedAs;
    };
    // A name that is empty, holds a slash or a NUL, is ".." or is too long for a file name gives
    // way to "Recording 1", while one made of spaces is kept as typed. A taken name gets a number:
    // "Kitchen" becomes "Kitchen 2". The NUL case passes its length of 3 because a string built
    // from the bare literal would stop at "a".
    const Case cases[] = {
        {"", "Recording 1"},
        {"   ", "   "},
        {std::string(300, 'x'), "Recording 1"},
        {"../x", "Recording 1"},
        {"a/b", "Recording 1"},
        {"..", "Recording 1"},
        {std::string("a\0b", 3), "Recording 1"},
        {emoji, emoji},
        {"Kitchen", "Kitchen 2"}, // taken by the memo already there
        {"a", "a 2"},             // the scratch file's name, which the next memo records over
    };
    for (const auto& c : cases) {
        TempRoot root;
        root.write(recording("Kitchen"), "the older memo");
        root.write(kScratchMemoPath, "the new memo");
        Ref<UIView> lockView = make<UIView>();
        presentSavePrompt(lockView);
        memoSession.nameField->setText(c.typed);
        // The delegate method is called directly with index 2, the plain "Yes". That alone does
        // not take the alert down, hence the dismissal after it.
        SBLockScreenView_alertViewClickedButtonAtIndex(lockView, alertSelector(),
                                                       memoSession.savePrompt, 2);
        memoSession.savePrompt->dismissWithClickedButtonIndex(0, false);

        // Exactly two files may be left, so the scratch file must have been moved and not copied.
        EXPECT_EQ(filesUnder(root),
                  (std::set<std::string>{recording("Kitchen"), recording(c.savedAs)}))
            << "typed '" << c.typed << "'";
        // The contents tell the two memos apart: for "Kitchen" the new one must be in "Kitchen 2"
        // and the older one untouched.
        EXPECT_EQ(root.read(recording(c.savedAs)), "the new memo");
        EXPECT_EQ(root.read(recording("Kitchen")), "the older memo");
    }
}

TEST(TypedNames, ARenameMovesTheMemoOrIsRefusedWithNothingChanged) {
    const std::string emoji = "\xF0\x9F\x8E\xA4";
    struct Case {
        std::string typed;
        bool renamed;
    };
    // Unlike a save, a rename never falls back to another name: "Kitchen" is refused here, where a
    // save would make it "Kitchen 2". The memo's own present name is refused as well.
    const Case cases[] = {
        {"Garden", true},
        {emoji, true},
        {"   ", true},
        {"", false},
        {"Kitchen", false},
        {"Memo", false},
        {"../x", false},
        {"a/b", false},
        {".", false},
        {std::string("a\0b", 3), false},
        {std::string(300, 'x'), false},
        {"a", false}, // the scratch file's name
    };
    for (const auto& c : cases) {
        TempRoot root;
        root.write(recording("Memo"), "memo");
        root.write(recording("Kitchen"), "kitchen");
        prepareStore();
        loadStore();
        storeEntry(recordingPrefs, NSDate::dateWithTimeIntervalSinceNow(600),
                   make<NSString>("Memo"));
        // The two memos get opposite values, so an entry that ended up under the wrong name would
        // show.
        storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOn), make<NSString>("Memo"));
        storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOff), make<NSString>("Kitchen"));
        useRows({"Memo", "Kitchen"});
        // The rename acts on the selected memo, so this has to be set before the alert is opened.
        selectedName = make<NSString>("Memo");

        Ref<NSObject> controller = make<NSObject>();
        SBLockScreenViewController_editRecording(controller, rt::sel("editRecording"));
        renameField->setText(c.typed);
        SBLockScreenViewController_alertViewClickedButtonAtIndex(controller, alertSelector(),
                                                                 renameAlert, 1);
        renameAlert->dismissWithClickedButtonIndex(0, false);
        rt::send(timerChecker, &NSTimer::invalidate); // its target has no reminder check

        // A refused rename has to leave the file, the row and both entries under "Memo"; an
        // accepted one has to move all of them to the typed name.
        const std::string now = c.renamed ? c.typed : "Memo";
        EXPECT_EQ(root.read(recording(now)), "memo") << "typed '" << c.typed << "'";
        EXPECT_EQ(root.read(recording("Kitchen")), "kitchen");
        EXPECT_EQ(rowTitle(memoRows()[0])->string(), now);
        EXPECT_TRUE(entryOf(recordingPrefs, make<NSString>(now)));
        EXPECT_TRUE(stringEquals(entryOf(recordingAutoPrefs, make<NSString>(now)), kAutoPlayOn));
        EXPECT_TRUE(
            stringEquals(entryOf(recordingAutoPrefs, make<NSString>("Kitchen")), kAutoPlayOff));
        // One reminder and two auto-play entries make 3. An entry copied to the new name but left
        // under the old one would make 4.
        EXPECT_EQ(recordingPrefs->count() + recordingAutoPrefs->count(), 3u);
    }
}

TEST(TypedNames, ARenameThatFailsHalfwayPutsTheEntriesBackOnDiskAndInTheList) {
    const char* cases[] = {"the memo's file is gone", "the auto-play file cannot be written"};
    for (const char* what : cases) {
        TempRoot root;
        // This compares pointers, not text, which works because the loop variable is a copy of the
        // array's own element.
        const bool fileGone = what == cases[0];
        // Without this file the move itself fails. In the other case the file is there and the
        // failure comes from writing the auto-play list.
        if (!fileGone) root.write(recording("Memo"), "memo");
        prepareStore();
        loadStore();
        Ref<NSString> memo = make<NSString>("Memo");
        storeEntry(recordingPrefs, NSDate::dateWithTimeIntervalSinceNow(600), memo);
        storeEntry(recordingAutoPrefs, make<NSString>(kAutoPlayOn), memo);
        // Both lists are on disk before the rename, so the reminders file read back later shows
        // whether the old entry was restored there too.
        ASSERT_TRUE(writeReminders() && writeAutoPlay());
        if (!fileGone) { // a folder with something in it cannot be replaced by a file
            std::filesystem::remove(root.host(kAutoPlayFile));
            root.write(std::string(kAutoPlayFile) + "/inside", "x");
        }
        useRows({"Memo"});
        selectedName = memo;

        Ref<NSObject> controller = make<NSObject>();
        SBLockScreenViewController_editRecording(controller, rt::sel("editRecording"));
        renameField->setText("Garden");
        SBLockScreenViewController_alertViewClickedButtonAtIndex(controller, alertSelector(),
                                                                 renameAlert, 1);
        renameAlert->dismissWithClickedButtonIndex(0, false);

        EXPECT_EQ(rowTitle(memoRows()[0])->string(), "Memo") << what;
        EXPECT_EQ(selectedName->string(), "Memo") << what;
        EXPECT_FALSE(timerChecker) << what << ": the reminder check was restarted";
        // When only the auto-play write fails, the memo has to be found under its old name; when
        // its file was gone from the start, none may appear.
        EXPECT_EQ(std::filesystem::exists(root.host(recording("Memo"))), !fileGone) << what;
        EXPECT_FALSE(std::filesystem::exists(root.host(recording("Garden")))) << what;
        Ref<NSDictionary> onDisk = NSDictionary::dictionaryWithContentsOfFile(kRemindersFile);
        // The same checks run on the list in memory and on the one read back from disk. The cast
        // gives both pointers one type, which the braced list needs.
        for (const NSDictionary* list :
             {static_cast<NSDictionary*>(recordingPrefs.get()), onDisk.get()}) {
            ASSERT_TRUE(list) << what;
            EXPECT_TRUE(list->objectForKey("Memo")) << what;
            EXPECT_FALSE(list->objectForKey("Garden")) << what;
        }
        // Checked in memory only, since in the second case a folder stands where the auto-play
        // file would be.
        EXPECT_TRUE(stringEquals(entryOf(recordingAutoPrefs, memo), kAutoPlayOn)) << what;
    }
}

TEST(TypedNames, ASaveWhoseMoveFailsListsNothingAndOpensNoReminderPanel) {
    for (std::int64_t button : {2, 1}) { // "Yes", "Yes With Reminder"
        TempRoot root;                   // no scratch file to move
        useRows({"Kitchen"});
        // Stands for a press still waiting for its answer; a failed save has to clear it just as a
        // successful one would.
        memoSession.pressUnanswered = true;
        Ref<UIView> lockView = make<UIView>();
        presentSavePrompt(lockView);
        // Counted once the prompt is up, so that lines logged while presenting it are left out of
        // the difference.
        const std::size_t logged = foundation::SystemLog::shared().lines().size();
        SBLockScreenView_alertViewClickedButtonAtIndex(lockView, alertSelector(),
                                                       memoSession.savePrompt, button);
        memoSession.savePrompt->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(rowTitles(), std::vector<std::string>{"Kitchen"}) << button;
        EXPECT_FALSE(memoSession.reminderPanelOpen) << button;
        EXPECT_FALSE(memoSession.pressUnanswered) << button << ": the backlight stays held";
        // The log line of the failed move, and the alert that tells the user (its own line).
        EXPECT_EQ(foundation::SystemLog::shared().lines().size() - logged, 2u) << button;
        ASSERT_TRUE(failureAlert) << button;
        EXPECT_EQ(failureAlert->title(), "Cannot Save") << button;
        // Cleared so that the next button cannot pass on the alert left by this one.
        failureAlert = nullptr;
    }
}

TEST(TypedNames, AnAnsweredPromptSavesUnderItsOwnName) {
    TempRoot root;
    root.write(kScratchMemoPath, "the memo");
    Ref<UIView> lockView = make<UIView>();
    presentSavePrompt(lockView);
    // Presenting again replaces `memoSession.savePrompt`, so this reference is the only way the
    // test can still answer the first prompt.
    Ref<UIAlertView> older = memoSession.savePrompt;
    memoSession.nameField->setText("Older");
    presentSavePrompt(lockView);
    memoSession.nameField->setText("Newer");
    // "Yes" on the older prompt.
    SBLockScreenView_alertViewClickedButtonAtIndex(lockView, alertSelector(), older, 2);
    // By now `memoSession.nameField` belongs to the second prompt and reads "Newer", so the name
    // has to come from the alert that was answered.
    EXPECT_EQ(filesUnder(root), std::set<std::string>{recording("Older")});
    older->dismissWithClickedButtonIndex(0, false);
    memoSession.savePrompt->dismissWithClickedButtonIndex(0, false);
}

TEST(BadLists, RemindersAndAutoPlayReadAsNoDictionaryOrAnEntryThatIsNotDue) {
    const std::string past = "<date>2001-01-01T00:00:00Z</date>";
    // Each list has three forms: a null pointer writes no file, a non-empty text is written as it
    // stands, and otherwise the body is wrapped as a property list. `fires` expects an alert,
    // `plays` a running player.
    struct Case {
        const char* what;
        const char* reminders; // null: no file
        std::string remindersBody;
        const char* autoPlay;
        std::string autoBody;
        bool fires, plays;
    };
    const Case cases[] = {
        {"no reminders file", nullptr, "", nullptr, "", false, false},
        {"garbage reminders", "garbage", "", nullptr, "", false, false},
        {"an array of reminders", "", "<array><date>2001-01-01T00:00:00Z</date></array>", nullptr,
         "", false, false},
        {"a string for the date", "", "<dict><key>Memo</key><string>2001-01-01</string></dict>",
         nullptr, "", false, false},
        {"a future date", "", "<dict><key>Memo</key><date>2040-01-01T00:00:00Z</date></dict>",
         nullptr, "", false, false},
        {"due, no auto-play file", "", "<dict><key>Memo</key>" + past + "</dict>", nullptr, "",
         true, false},
        {"due, garbage auto-play", "", "<dict><key>Memo</key>" + past + "</dict>", "garbage", "",
         true, false},
        {"due, a number for auto-play", "", "<dict><key>Memo</key>" + past + "</dict>", "",
         "<dict><key>Memo</key><integer>1</integer></dict>", true, false},
        {"due, auto-play on", "", "<dict><key>Memo</key>" + past + "</dict>", "",
         "<dict><key>Memo</key><string>TRUE</string></dict>", true, true},
    };
    for (const auto& c : cases) {
        TempRoot root;
        // The audio is real in every case, so silence can only come from the lists.
        recordAudio(recording("Memo"));
        if (c.reminders)
            root.write(kRemindersFile,
                       *c.reminders ? std::string(c.reminders) : plist(c.remindersBody));
        if (c.autoPlay)
            root.write(kAutoPlayFile, *c.autoPlay ? std::string(c.autoPlay) : plist(c.autoBody));
        loadStore();
        useRows({"Memo"});
        // The player is shared state, and one left from an earlier case would look like playback
        // in this one.
        reminderPlayer = nullptr;
        // Alerts from earlier cases are not dismissed and stay visible, so only the difference
        // counts.
        const std::size_t alertsBefore = UIAlertView::visibleAlerts().size();

        Ref<NSObject> controller = make<NSObject>();
        SBLockScreenViewController_timerChecker(controller, rt::sel("timerChecker"));

        EXPECT_EQ(UIAlertView::visibleAlerts().size() - alertsBefore, c.fires ? 1u : 0u) << c.what;
        EXPECT_EQ(static_cast<bool>(reminderPlayer), c.plays) << c.what;
        // With no player the call has to answer false, so the line holds for the silent cases too.
        EXPECT_EQ(rt::send(reminderPlayer, &AVAudioPlayer::isPlaying), c.plays) << c.what;
        // A fired reminder leaves no entry; one that is not due stays as it was. A list that
        // could not be read was set aside and starts empty.
        const bool readable = c.reminders && !*c.reminders && c.remindersBody.starts_with("<dict>");
        ASSERT_TRUE(recordingPrefs) << c.what;
        // "A future date" and "a string for the date" are both readable and not due, so their
        // entries stay. The array is well-formed but no dictionary, so nothing is expected from
        // it.
        EXPECT_EQ(recordingPrefs->objectForKey("Memo") != nullptr, readable && !c.fires) << c.what;
    }
}

TEST(BadAudio, AMemoFileThatIsNotAudioPlaysNothingAndLogsNothing) {
    TempRoot root;
    root.write(recording("junk"), "this is not an m4a file");
    root.write(recording("empty"), "");
    // A folder with a memo's file name exists on disk yet cannot be read as a file. "missing" is
    // never created, which covers a path with nothing there.
    std::filesystem::create_directories(root.host(recording("folder")));
    for (const char* memo : {"junk", "empty", "folder", "missing"}) {
        selectedName = make<NSString>(memo);
        const std::size_t logged = foundation::SystemLog::shared().lines().size();
        // Players from elsewhere may still be registered with the shared device, so the count is
        // compared with its value just before the call.
        const std::size_t players = audio::AudioDevice::shared().players().size();
        SBLockScreenViewController_playRecording(nullptr, rt::sel("playRecording"));
        EXPECT_FALSE(listPlayer) << memo;
        EXPECT_EQ(audio::AudioDevice::shared().players().size(), players) << memo;
        EXPECT_EQ(foundation::SystemLog::shared().lines().size(), logged) << memo;
    }
}
