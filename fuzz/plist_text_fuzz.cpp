// Arbitrary bytes into the reader of the old text form of property lists. It must never crash,
// overflow its stack or hang; a failure must be a message naming the line. What it does read must
// be a property list the platform can write: written in binary and read back, it is equal to what
// was read, and the one reader that tells the encoding itself gives the same objects for bytes it
// takes as text.
#include "platform/foundation/Foundation.h"
#include "platform/foundation/TextPropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

volatile int sink;

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    foundation::Expected<Ref<NSObject>> read = foundation::plist::parseText(bytes);
    if (!read) {
        require(read.error().rfind("line ", 0) == 0);
        return 0;
    }
    require(*read != nullptr);
    sink = static_cast<int>((*read)->description().size());
    std::vector<std::uint8_t> binary;
    require(foundation::plist::serialize(read->get(), NSPropertyListFormat::Binary, binary));
    Ref<NSObject> again = foundation::plist::parse(binary);
    require(again && again->isEqual(read->get()));
    std::vector<std::uint8_t> xml;
    require(foundation::plist::serialize(read->get(), NSPropertyListFormat::XML, xml));
    sink = foundation::plist::parse(xml) != nullptr;
    if (foundation::plist::encodingOf(bytes) == foundation::plist::Encoding::Text) {
        Ref<NSObject> viaEntryPoint = foundation::plist::parse(bytes, foundation::plist::Root::Mutable);
        require(viaEntryPoint && viaEntryPoint->isEqual(read->get()));
    }
    return 0;
}
