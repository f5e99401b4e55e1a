/*
 * Holds the one screen object of the process; configure goes through both setters, so a negative
 * width is stored as its absolute value and a scale of 0 keeps the old one.
 */
#include "platform/ui/UIScreen.h"

#include <cmath>

RT_DEFINE_CLASS(UIScreen, NSObject)

UIScreen* UIScreen::mainScreen() {
    static UIScreen* screen = make<UIScreen>().leak(); // lives as long as the process
    return screen;
}

void UIScreen::setBounds(CGRect bounds) {
    bounds_ = CGRectMake(0, 0, std::fabs(bounds.size.width), std::fabs(bounds.size.height));
}

void UIScreen::setScale(double scale) {
    if (scale > 0) scale_ = scale;
}

void UIScreen::configure(double width, double height, double scale) {
    setBounds(CGRectMake(0, 0, width, height));
    setScale(scale);
}
