// The add-on's lifecycle flags. Who sets, clears and reads each one:
//
// | flag                | set by                                   | cleared by |
// |---------------------|------------------------------------------|--------------------------------|
// | `initialized`       | display on, when it creates the recorder | display off | |
// `showingPicker`     | display on / memo page, seeing "Set"     | the reminder picker's actions  |
// | `rebooted`          | display off; controller view disappeared | never | | `startingRecording`
// | a long press that starts a memo          | view disappeared; save prompt; | | | | the reminder
// picker's actions  | | `inTimerPicker`     | "Yes With Reminder" of the save prompt   | view
// disappeared; picker       |
#pragma once

namespace ondaline {

extern bool initialized;
extern bool showingPicker;
extern bool rebooted;
extern bool startingRecording;
extern bool inTimerPicker;

} // namespace ondaline
