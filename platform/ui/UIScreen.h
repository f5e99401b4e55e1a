// The phone's screen: its bounds in points, (0, 0, W, H), and the pixels per point. The device
// configures it when it boots; until then it is a 320 × 568 screen at scale 2.
#pragma once

#include "platform/ui/Geometry.h"

#include "platform/runtime/Object.h"

class UIScreen : public NSObject {
    RT_DECLARE_CLASS(UIScreen)
public:
    UIScreen() = default;

    // The one screen of the process.
    static UIScreen* mainScreen();

    [[nodiscard]] CGRect bounds() const { return bounds_; }
    [[nodiscard]] double scale() const { return scale_; }

    // For the device. The bounds keep their origin at (0, 0): only the size is taken (made
    // non-negative). A scale that is not positive is ignored.
    void setBounds(CGRect bounds);
    void setScale(double scale);
    void configure(double width, double height, double scale);

private:
    CGRect bounds_ = CGRectMake(0, 0, 320, 568);
    double scale_ = 2;
};
