// The simulated phone's one Settings app and the device's answer to the commands its pane runs,
// shared by everything that drives it: the scripts' `settings` commands, the console and the live
// window's Settings screen all see and move the same app.
#pragma once

#include "device/settings_app/HostCommands.h"
#include "device/settings_app/SettingsApp.h"

namespace sim {

struct SettingsFamily {
    explicit SettingsFamily(springboard::Springboard& host) : commands(host), app(&commands) {}
    settings_app::HostCommands commands;
    settings_app::SettingsApp app;
};

} // namespace sim
