// Checks on untrusted property-list bytes before libplist parses them.
//
// libplist builds its trees recursively and copies a binary list's shared objects once per
// reference, so a deeply nested list could overflow the stack and a small binary list whose
// objects refer to each other many times over could expand without bound. These checks walk the
// bytes without recursion and refuse such input up front:
// - text that would hold a NUL character (libplist keeps strings as C strings and aborts on one);
// - XML: element nesting deeper than the container limit (plus the <plist> and value elements);
// - binary: a bad header or trailer, offsets or references outside the file, objects that run past
//   their end, object types a property list does not have, dictionary keys that are not strings, a
//   reference cycle, containers nested deeper than the limit, or more objects than the limit once
//   shared references are expanded.
// Passing the checks does not make the bytes a property list; libplist still decides that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace foundation::plist {

struct Limits {
    int maxDepth = 256;                 // containers inside containers
    std::uint64_t maxObjects = 1 << 20; // objects in the tree libplist would build
};

[[nodiscard]] bool isBinary(std::span<const std::uint8_t> bytes);
[[nodiscard]] bool checkXml(std::span<const std::uint8_t> bytes, const Limits& limits = {});
[[nodiscard]] bool checkBinary(std::span<const std::uint8_t> bytes, const Limits& limits = {});

} // namespace foundation::plist
