#include "memos/Playback.h"

#include "memos/FailureAlert.h"
#include "memos/MemoList.h"
#include "memos/MemoNaming.h"
#include "memos/MemoPage.h"
#include "memos/MemoStore.h"

namespace ondaline {

Ref<AVAudioPlayer> listPlayer;
Ref<AVAudioPlayer> reminderPlayer;
Ref<UIAlertView> renameAlert;
Ref<UITextField> renameField;
Ref<UIAlertView> reminderAlert;
Ref<NSString> nameToPlay;

namespace {

// The popover holding the share sheet on a pad.
Ref<UIPopoverController> sharePopover;

bool isPadIdiom() {
    UIDevice* device = UIDevice::currentDevice();
    SEL idiom = rt::sel("userInterfaceIdiom");
    return device && device->respondsToSelector(idiom) &&
           msgSend<std::int64_t>(device, idiom) == UIUserInterfaceIdiomPad;
}

// A copy of a list that may be null, to put back when a rename fails.
Ref<NSMutableDictionary> copyOf(const NSMutableDictionary* list) {
    return list ? make<NSMutableDictionary>(*list) : nullptr;
}

Ref<UIAlertView> renameRefusedAlert;

// Tells why a rename was refused, as the phone's apps do: an alert with one "OK".
void showRenameRefusal(RenameRefusal refusal, const std::string& typed, const std::string& kept) {
    std::string message;
    switch (refusal) {
    case RenameRefusal::Empty:
        message = "A memo needs a name.";
        break;
    case RenameRefusal::NotAFileName:
        message = "\"" + typed +
                  "\" cannot be a memo's name: a name may not be \".\" or \"..\", "
                  "hold a \"/\", or be longer than " +
                  std::to_string(kMaxFileNameBytes - 4) + " bytes.";
        break;
    case RenameRefusal::Taken:
        message = "A memo named \"" + typed + "\" already exists.";
        break;
    case RenameRefusal::None:
        return;
    }
    renameRefusedAlert =
        make<UIAlertView>("Cannot Rename", message + " \"" + kept + "\" keeps its name.", nullptr,
                          "OK", std::vector<std::string>{});
    renameRefusedAlert->show();
}

// Moves the selected memo to the typed name: both entries, the audio file, then the rows. A name
// that is empty, cannot be a file name or is already a memo's is refused with an alert saying why,
// and nothing changes, so no memo's file or entries are ever overwritten. The rename is journalled
// (beginRename): the intent record is written first, then the entries, then the file moved, then
// the record removed, so that a kill at any step is completed or rolled back at the next start.
// When a step fails (a full or read-only disk) the lists and their files are put back as they
// were, the rows keep the old name, and the "Cannot Rename" alert says why.
void renameSelectedMemo(id controller) {
    if (!selectedName) return;
    Ref<NSString> oldPath = memoPath(selectedName);
    Ref<NSString> typed = make<NSString>(rt::send(renameField, &UITextField::text));
    if (RenameRefusal refusal = renameRefusal(typed->string(), memoNameTaken);
        refusal != RenameRefusal::None) {
        showRenameRefusal(refusal, typed->string(), selectedName->string());
        return;
    }
    Ref<NSString> newPath = memoPath(typed);
    auto refuse = [&](const std::string& reason) {
        showFailureAlert("Cannot Rename", "\"" + selectedName->string() +
                                              "\" could not be renamed: " + reason + ". \"" +
                                              selectedName->string() + "\" keeps its name.");
    };
    Ref<NSError> error;
    if (!beginRename(selectedName, typed, &error)) {
        refuse(reasonOf(error));
        return;
    }

    Ref<NSMutableDictionary> reminders = copyOf(recordingPrefs);
    Ref<NSMutableDictionary> autoPlay = copyOf(recordingAutoPrefs);
    for (NSMutableDictionary* entries : {recordingPrefs.get(), recordingAutoPrefs.get()}) {
        storeEntry(entries, entryOf(entries, selectedName), typed);
        storeEntry(entries, nullptr, selectedName);
    }
    const bool moved = writeReminders(&error) && writeAutoPlay(&error) &&
                       NSFileManager::defaultManager()->moveItemAtPath(oldPath, newPath, &error);
    if (!moved) {
        recordingPrefs = reminders;
        recordingAutoPrefs = autoPlay;
        const bool restored = writeReminders() && writeAutoPlay();
        NSLog("Could not rename %@: %@", selectedName, make<NSString>(reasonOf(error)));
        // A record whose lists could not be put back stays: the next start rolls them back.
        if (restored)
            endRename();
        else
            NSLog("Could not write back the reminders of %@", selectedName);
        refuse(reasonOf(error));
        return;
    }
    endRename();

    for (UITableViewCell* row : memoRows()) {
        if (!rowTitle(row)->isEqualToString(selectedName)) continue;
        rt::send(timerChecker, &NSTimer::invalidate);
        row->textLabel()->setText(typed);
    }
    selectedName = typed;
    startReminderCheck(controller);
    rt::send(tableView, &UITableView::beginUpdates);
    rt::send(tableView, &UITableView::endUpdates);
}

} // namespace

Ref<AVAudioPlayer> playMemo(const NSString* memoName) {
    Ref<NSData> bytes = NSData::dataWithContentsOfFile(memoPath(memoName));
    if (!bytes) return nullptr;
    Ref<NSError> error; // not looked at
    Ref<AVAudioPlayer> player = AVAudioPlayer::initWithData(bytes, &error);
    rt::send(player, &AVAudioPlayer::prepareToPlay);
    rt::send(player, &AVAudioPlayer::play);
    return player;
}

void SBLockScreenViewController_shareRecording(id self, SEL) {
    Ref<NSURL> url = NSURL::fileURLWithPath(memoPath(selectedName));
    Ref<NSArray> items = NSArray::arrayWithObjects({url});
    Ref<UIActivityViewController> sheet = make<UIActivityViewController>(items, nullptr);
    if (isPadIdiom()) {
        sharePopover = make<UIPopoverController>(sheet.get());
        sharePopover->presentPopoverFromBarButtonItem(shareButton, UIPopoverArrowDirectionAny,
                                                      true);
    } else {
        rt::send(cast<UIViewController>(self), &UIViewController::presentViewController,
                 sheet.get(), true, static_cast<NSBlock*>(nullptr));
    }
}

void SBLockScreenViewController_playRecording(id, SEL) {
    listPlayer = playMemo(selectedName);
}

void SBLockScreenViewController_editRecording(id self, SEL) {
    renameAlert =
        make<UIAlertView>("Edit Recording", "", self, "Cancel", std::vector<std::string>{"Rename"});
    renameAlert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    renameField = renameAlert->textFieldAtIndex(0);
    rt::send(renameField, &UITextField::setTextColor, UIColor::redColor().get());
    renameAlert->show();
}

void SBLockScreenViewController_alertViewClickedButtonAtIndex(id self, SEL, id alert,
                                                              std::int64_t index) {
    const std::string title =
        rt::send(cast<UIAlertView>(alert), &UIAlertView::buttonTitleAtIndex, index);
    if (title == "Rename") {
        renameSelectedMemo(self);
    } else if (title == "Play") {
        NSLog("Play button Pressed");
        reminderPlayer = playMemo(nameToPlay);
        NSLog("Should be playing %@", nameToPlay);
    }
}

} // namespace ondaline
