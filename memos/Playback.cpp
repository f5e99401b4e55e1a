/*
 * Acts on the memo chosen in the list, and answers the alerts that renaming and reminders show.
 * Playing reads the file into a new player, which the caller must keep in listPlayer or
 * reminderPlayer for the sound to go on. Renaming takes two steps: editRecording shows the alert
 * and keeps its text field, and the alert handler later reads that field and hands the text to
 * renameSelectedMemo.
 */
#include "memos/Playback.h"

#include "memos/FailureAlert.h"
#include "memos/MemoLibrary.h"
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

// The selector is checked first because sending a message that the device object does not
// implement would raise an exception.
bool isPadIdiom() {
    UIDevice* device = UIDevice::currentDevice();
    SEL idiom = rt::sel("userInterfaceIdiom");
    return device && device->respondsToSelector(idiom) &&
           msgSend<std::int64_t>(device, idiom) == UIUserInterfaceIdiomPad;
}

} // namespace

// The player works from bytes in memory, so renaming or deleting the file does not cut off a memo
// that is sounding.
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
        // Kept in a variable that outlives this call, because UIKit raises an exception when a
        // popover is released while still visible.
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
    // The style must be set before the field is fetched: a default alert has no text field at
    // index 0.
    renameAlert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    renameField = renameAlert->textFieldAtIndex(0);
    rt::send(renameField, &UITextField::setTextColor, UIColor::redColor().get());
    renameAlert->show();
}

void SBLockScreenViewController_alertViewClickedButtonAtIndex(id self, SEL, id alert,
                                                              std::int64_t index) {
    const std::string title =
        rt::send(cast<UIAlertView>(alert), &UIAlertView::buttonTitleAtIndex, index);
    // Buttons are told apart by title because the index does not identify the alert: "Rename" and
    // "Play" both follow "Cancel" in their own alerts. "Cancel" matches neither branch and does
    // nothing.
    if (title == "Rename") {
        renameSelectedMemo(self, make<NSString>(rt::send(renameField, &UITextField::text)));
    } else if (title == "Play") {
        NSLog("Play button Pressed");
        reminderPlayer = playMemo(nameToPlay);
        NSLog("Should be playing %@", nameToPlay);
    }
}

} // namespace ondaline
