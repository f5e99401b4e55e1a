// The device as the phone's UIDevice describes it: for now its interface idiom (phone 0, pad 1),
// which the device sets when it boots. `userInterfaceIdiom` is also a method of the runtime
// ("q@:"), so code that asks `respondsToSelector:` first finds it.
#pragma once

#include "platform/runtime/Object.h"

#include <cstdint>

enum UIUserInterfaceIdiom : std::int64_t {
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

class UIDevice : public NSObject {
    RT_DECLARE_CLASS(UIDevice)
public:
    UIDevice() = default;

    static UIDevice* currentDevice();

    [[nodiscard]] UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }

private:
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomPhone;
};
