/*
 * Registers the device class with the runtime, exposes its idiom getter as a selector through a
 * small forwarding function, and hands out one shared instance made on first request.
 */
#include "platform/ui/UIDevice.h"

#include "platform/ui/NativeClass.h"

namespace {
std::int64_t userInterfaceIdiom(id self, SEL) {
    return static_cast<UIDevice*>(self)->userInterfaceIdiom();
}
void addMethods(Class cls) {
    ui::detail::addNativeMethod(cls, "userInterfaceIdiom", rt::imp(userInterfaceIdiom), "q@:");
}
} // namespace

UI_DEFINE_CLASS_WITH_METHODS(UIDevice, NSObject, addMethods)

UIDevice* UIDevice::currentDevice() {
    static UIDevice* device = make<UIDevice>().leak(); // lives as long as the process
    return device;
}
