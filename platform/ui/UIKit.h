// The phone's UI toolkit in one include: views, layers and the display commit, the screen,
// colours, fonts, labels, controls and buttons, windows, view controllers, touches, gesture
// recognisers and the paged scroll view.
#pragma once

#include "platform/ui/CALayer.h"
#include "platform/ui/CATransaction.h"
#include "platform/ui/DisplayCommit.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIAttributedText.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
