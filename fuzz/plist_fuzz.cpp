// Arbitrary bytes into the property-list reader. When a dictionary comes back, every value is read
// the way the settings load reads it (boolean, float and string equality of strings and numbers),
// and the dictionary is written in both encodings and read again. Any crash, sanitizer report or
// hang is a fault.
#include "platform/foundation/Foundation.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

const char* const kSettingKeys[] = {"visualizer", "form",        "tColor",
                                    "visibility", "holdGesture", "onlyMusic"};

// Keeps the compiler from dropping reads whose results are not otherwise used.
volatile int sink;

void interpret(id value) {
    if (auto* s = cast<NSString>(value)) {
        sink = s->boolValue();
        sink = s->floatValue() > 0.5f;
        sink = s->isEqualToString("bars") || s->isEqualToString("random");
        sink = s->intValue();
        sink = static_cast<int>(s->length());
        sink = static_cast<int>(s->lastPathComponent()->stringByDeletingPathExtension()->length());
    } else if (auto* n = cast<NSNumber>(value)) {
        sink = n->boolValue();
        sink = n->floatValue() > 0.5f;
        sink = n->intValue();
    } else if (auto* d = cast<NSDate>(value)) {
        sink = static_cast<int>(d->timeIntervalSince1970() > 0);
    }
}

void rewrite(const NSDictionary* dict, NSPropertyListFormat format) {
    std::vector<std::uint8_t> bytes;
    if (!foundation::plist::serialize(dict, format, bytes)) return;
    Ref<NSObject> again = foundation::plist::parse(bytes);
    sink = again != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Ref<NSObject> root = foundation::plist::parse(std::span<const std::uint8_t>(data, size),
                                                  foundation::plist::Root::Mutable);
    auto* dict = cast<NSDictionary>(root.get());
    if (!dict) return 0;
    for (const char* key : kSettingKeys)
        interpret(dict->objectForKey(key));
    for (const auto& [key, value] : *dict) {
        interpret(value);
        sink = dict->objectForKey(key) == value.get();
    }
    sink = static_cast<int>(dict->description().size());
    rewrite(dict, NSPropertyListFormat::Binary);
    rewrite(dict, NSPropertyListFormat::XML);
    return 0;
}
