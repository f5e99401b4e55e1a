// Property lists: the bridge between libplist trees and foundation objects, and the readers and
// writers of property-list files.
//
// Types: dictionary (NSDictionary), array (NSArray), string (NSString), boolean (the NSNumber
// singletons), integer and real (NSNumber), date (NSDate, property-list epoch) and data (NSData).
// A binary list's UID reads as an integer. Integers are signed 64-bit: an unsigned value above
// the signed range reads as its two's-complement negative. Dates keep microseconds in binary
// lists; the XML form holds whole seconds only, as on the phone.
//
// Reading takes every encoding the phone reads and tells which one the bytes are itself: binary
// ("bplist00"), XML (text that begins with "<?xml", "<!" or "<plist"), and otherwise the old text
// form (TextPropertyList.h: `{ key = value; }`, `( a, b )`, the strings-file form without outer
// braces). XML and binary go through libplist; libplist 2.2 has no reader for the text form, so
// that one is ours, into the same objects. `parse` and `readFile` below are the one way the
// platform, the add-on, the pane and the device read property lists. Bad input never crashes or
// hangs the reader: the bytes pass the checks of PlistGuard.h first (nesting deeper than kMaxDepth
// containers, binary lists that point outside themselves or expand past kMaxObjects objects are
// refused), files above kMaxFileSize are refused without being read, and anything that is not a
// property list gives null, or, from the `...WithError` forms, a message saying why (with the
// line, for the text form).
//
// Writing turns the object graph into a libplist tree (null, so false, when it holds an object
// that is not one of the types above or nests deeper than kMaxDepth) and writes XML or binary,
// atomically when asked (FileIO.h).
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <plist/plist.h>
#include <span>
#include <vector>

class NSDictionary;
class NSMutableDictionary;

namespace foundation::plist {

inline constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
inline constexpr int kMaxDepth = 256;
inline constexpr std::uint64_t kMaxObjects = 1 << 20;

// Whether the root container of what is read is mutable (its contents stay immutable).
enum class Root { Immutable, Mutable };

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist tree → objects; null for a null node. Nesting must already be within kMaxDepth.
Ref<NSObject> fromPlist(plist_t node, Root root = Root::Immutable);
// Objects → libplist tree for writing in `format` (dates lose their fraction for XML); null when
// the graph holds a non-property-list object or is too deep.
PlistPtr toPlist(const NSObject* object,
                 NSPropertyListFormat format = NSPropertyListFormat::Binary);

enum class Encoding { Binary, XML, Text };
// The encoding the bytes are in, told from their start (see the header comment).
Encoding encodingOf(std::span<const std::uint8_t> bytes);

// Parses bytes in any of the three encodings; null when they are not a property list within the
// limits.
Ref<NSObject> parse(std::span<const std::uint8_t> bytes, Root root = Root::Immutable);
// The same, with what is wrong when they are not ("line 3: expected ';' after ..." for the text
// form).
Expected<Ref<NSObject>> parseWithError(std::span<const std::uint8_t> bytes,
                                       Root root = Root::Immutable);
// Reads a property-list file at a phone path; null on any failure (see the header comment).
Ref<NSObject> readFile(StringArg phonePath, Root root = Root::Immutable);
// The same, with what is wrong when it cannot be read (missing, too large, not a property list).
Expected<Ref<NSObject>> readFileWithError(StringArg phonePath, Root root = Root::Immutable);
// Reads a file whose root must be a dictionary; null otherwise.
Ref<NSDictionary> readDictionaryFile(StringArg phonePath, Root root = Root::Immutable);

// The encoded bytes of an object graph; false when it cannot be a property list.
bool serialize(const NSObject* object, NSPropertyListFormat format, std::vector<std::uint8_t>& out);
// Writes an object graph to a phone path; false on any failure.
bool writeFile(const NSObject* object, StringArg phonePath, NSPropertyListFormat format,
               bool atomically);

} // namespace foundation::plist
