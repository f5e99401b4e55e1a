/*
 * Byte runs are copied from memory or read from a phone path, and written back through the file
 * helpers. Phone paths are resolved against the device root before any file is touched, and
 * failures come back as null or false.
 */
#include "platform/foundation/NSData.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"

#include <cstdio>

RT_DEFINE_CLASS(NSData, NSObject)

Ref<NSData> NSData::dataWithBytes(const void* bytes, NSUInteger length) {
    // The bytes are copied, so the caller may free its buffer afterwards. A null pointer gives
    // empty data whatever the length says.
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    return make<NSData>(p ? std::vector<std::uint8_t>(p, p + length) : std::vector<std::uint8_t>());
}

Ref<NSData> NSData::dataWithContentsOfFile(foundation::StringArg phonePath) {
    if (phonePath.view.empty()) return nullptr;
    std::vector<std::uint8_t> bytes;
    if (foundation::file::readAll(foundation::DeviceRoot::resolve(phonePath.view), bytes) !=
        foundation::file::ReadStatus::Ok)
        return nullptr;
    Ref<NSData> data = make<NSData>(std::move(bytes));
    // The normalised phone path is remembered, not the resolved host path.
    data->sourcePath_ = foundation::DeviceRoot::normalise(phonePath.view);
    return data;
}

bool NSData::writeToFile(foundation::StringArg phonePath, bool atomically) const {
    if (phonePath.view.empty()) return false;
    return foundation::file::write(foundation::DeviceRoot::resolve(phonePath.view), bytes_,
                                   atomically);
}

bool NSData::isEqual(const NSObject* other) const {
    auto* d = dynamic_cast<const NSData*>(other);
    // Only the bytes count: equal content read from two different paths is equal.
    return d && d->bytes_ == bytes_;
}

std::string NSData::description() const {
    std::string hex;
    auto appendHex = [&](std::size_t from, std::size_t to) {
        char b[3];
        for (std::size_t i = from; i < to; ++i) {
            std::snprintf(b, sizeof b, "%02x", bytes_[i]);
            hex += b;
        }
    };
    if (bytes_.size() <= 24) {
        appendHex(0, bytes_.size());
    } else {
        // With 25 bytes this prints bytes 0 to 7 and 17 to 24, leaving out the 9 between.
        appendHex(0, 8);
        hex += " ... ";
        appendHex(bytes_.size() - 8, bytes_.size());
    }
    return "{length = " + std::to_string(bytes_.size()) + ", bytes = 0x" + hex + "}";
}
