// Who the lock-screen host is to the add-on world: the one place that says it. The hooking
// framework's loader decides every add-on's filter against it (platform/substrate/Filter.h) and
// the simulator's state dump shows it under "host".
//
// The host models SpringBoard of iOS 8.4 on an iPhone: the lock-screen classes it registers
// (SBLockScreenViewController, SBLockScreenView, SBLockScreenCameraController,
// SBLockScreenHintManager, SBLockScreenBounceAnimator, SBCameraGrabberView, SBBacklightController,
// SBLockScreenNotificationCell, MPUNowPlayingController) are that system's, and its
// CoreFoundation number is 1145.15 (kCFCoreFoundationVersionNumber_iOS_8_4). A filter for iOS
// 7.0 up to 8.3 (`( 793, 1144.17 )`) therefore does not load, one from 8.0 on (`( 1140.10 )`) does.
//
// The bundles are those loaded in that process that add-on filters name: SpringBoard's own and the
// frameworks it links, as each framework's Info.plist spells its identifier (bundle identifiers
// are compared exactly, so AVFoundation's is the lower-case "com.apple.avfoundation"). The
// platform's stand-ins provide UIKit, QuartzCore and CoreGraphics (views, layers, transforms),
// Foundation and CoreFoundation (files, property lists, run loop), AVFoundation (recorder, player,
// session) and the host's own MediaPlayerUI class MPUNowPlayingController; FrontBoard,
// BackBoardServices, GraphicsServices and SpringBoardServices are the system frameworks under
// every iOS 8 SpringBoard, which the simulated host stands for as a whole. The Settings app's
// Preferences framework is not loaded in SpringBoard and is not listed, although the platform's
// one library carries its stand-in too.
#pragma once

#include "platform/substrate/Filter.h"

namespace springboard {

inline constexpr const char* kHostBundleIdentifier = "com.apple.springboard";
inline constexpr const char* kHostExecutable = "SpringBoard";
inline constexpr double kHostCoreFoundationVersion = 1145.15; // iOS 8.4

// The host as a process the hooking framework loads add-ons into.
const substrate::Process& hostIdentity();

} // namespace springboard
