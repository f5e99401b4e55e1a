/*
 * Stamps the name with the current second, then tries the suffixes -2, -3 and so on until nothing
 * on disk has that name; creating the file is the caller's part.
 */
#include "device/sim/FreshName.h"

#include <ctime>
#include <filesystem>

namespace sim {

std::string freshName(const char* extension) {
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string base = std::string("ondaline-") + stamp;
    std::string name = base + extension;
    for (int i = 2; std::filesystem::exists(name); ++i)
        name = base + "-" + std::to_string(i) + extension;
    return name;
}

} // namespace sim
