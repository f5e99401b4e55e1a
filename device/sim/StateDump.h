// The simulated phone's state as JSON: everything a test or a bug report needs to see, read from
// the objects themselves (views with their model and presented geometry, timers, audio, the log).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class UIView;

namespace sim {

// Names the instance variable of a host object that holds a view, or "" (e.g. "_foregroundView").
using IvarNamer = std::function<std::string(UIView*)>;

nlohmann::json dumpView(UIView* view, const IvarNamer& ivarOf);
nlohmann::json dumpTimers();
nlohmann::json dumpLog();
nlohmann::json dumpSession();

} // namespace sim
