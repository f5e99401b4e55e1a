// The lock-screen view (SBLockScreenView): its parts and how they are laid out.
//
// A full-screen view holding, back to front:
//   _scrollView                   the paged scroll view, one page per screen width: page 0 the
//                                 passcode page, page 1 the lock screen (time, date, "slide to
//                                 unlock" and the camera grabber `_cameraGrabberView`)
//   _foregroundView               full screen, transparent; in it, back to front:
//     _foregroundLockView         full screen, transparent: the visualizer's default parent
//     _mediaControlsContainerView full screen, transparent, hidden unless music controls show;
//                                 the title and transport buttons sit in a band below the middle
//     notification cells          stacked from 0.3 H down (below the music controls when shown)
// `layoutSubviews` gives every part its frame from the view's bounds and keeps the page shown. The
// pages and the foreground are raised by the camera page's lift (CameraPage.h): the camera page,
// put at the back of this view while it is up, shows below them.
//
// Touches: `hitTest:withEvent:` asks the camera grabber first (through the runtime, so its
// `pointInside:withEvent:` decides) while the lock page shows and the camera page is down, because
// the full-screen foreground in front would otherwise take every touch; else the toolkit's hit
// test.
#pragma once

#include "platform/ui/UIKit.h"

namespace springboard {

// Makes the parts of a freshly made lock-screen view and stores them in its instance variables.
void buildLockScreenView(UIView* view);

// A part held in an instance variable of the lock-screen view ("_scrollView", ...), or null.
UIView* lockScreenPart(id lockScreenView, const char* ivar);
UIScrollView* lockScreenPageView(id lockScreenView);

// The pages and the foreground at full size, raised by `lift` points.
void placeLockScreenContent(UIView* lockScreenView, double lift);

// Where notification cell `index` goes in the foreground view.
CGRect notificationCellFrame(CGRect foregroundBounds, std::size_t index, bool musicShown);

} // namespace springboard
