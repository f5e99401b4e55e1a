// A fresh device root in a temporary folder for one test, removed afterwards.
#pragma once

#include "platform/foundation/DeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

struct TempRoot {
    std::filesystem::path dir;

    TempRoot() {
        std::string pattern = testing::TempDir() + "ondaline-foundation-XXXXXX"; // ends in "/"
        char* made = ::mkdtemp(pattern.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        dir = made;
        foundation::DeviceRoot::set(dir);
    }
    ~TempRoot() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // The host path of a phone path.
    static std::filesystem::path host(std::string_view phonePath) {
        return foundation::DeviceRoot::resolve(phonePath);
    }
    // Writes bytes to a phone path, making its folders.
    static void put(std::string_view phonePath, std::string_view bytes) {
        auto p = host(phonePath);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

} // namespace testsupport
