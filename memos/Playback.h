// Playback, sharing and renaming of the selected memo: the three actions of the expanded row's
// toolbar, and the controller's alert handler, which serves both the rename alert and the
// reminder alerts ("Play").
//
// List playback and reminder playback use two players, so both can sound at once. Each play
// replaces its player; the replaced one is released, which stops it.
#pragma once

#include "platform/audio/AVAudioPlayer.h"
#include "platform/ui/UIKit.h"

namespace ondaline {

// List playback; the memo page's close stops it by setting it to null.
extern Ref<AVAudioPlayer> listPlayer;
// Reminder playback, shared with auto-play.
extern Ref<AVAudioPlayer> reminderPlayer;
// The rename alert shown last and its text field (the phone names the alert like the action).
extern Ref<UIAlertView> renameAlert;
extern Ref<UITextField> renameField;
// The reminder alert shown last and the memo it names.
extern Ref<UIAlertView> reminderAlert;
extern Ref<NSString> nameToPlay;

// Reads the memo's whole audio file and plays it in a new player; null (and silence) when the
// file cannot be read or is not audio.
Ref<AVAudioPlayer> playMemo(const NSString* memoName);

void SBLockScreenViewController_shareRecording(id self, SEL _cmd);
void SBLockScreenViewController_playRecording(id self, SEL _cmd);
void SBLockScreenViewController_editRecording(id self, SEL _cmd);
void SBLockScreenViewController_alertViewClickedButtonAtIndex(id self, SEL _cmd, id alert,
                                                              std::int64_t index);

} // namespace ondaline
