// The old text form of property lists (the "OpenStep" or ASCII form), read into foundation
// objects. libplist 2.2 has no reader for it, yet it is what many hand-written files on the phone
// use (hook filters, preference-loader entries, strings files), so this is ours.
//
//   { Filter = { Bundles = ( "com.apple.springboard", com.apple.UIKit ); Mode = Any; };
//     Icon = <89504e47>; /* a comment */ }            // another comment
//
// - A dictionary is `{ key = value; ... }`; its keys are strings. The last `;` may be left out.
//   A key that comes again replaces the earlier value. `key;` alone stands for `key = key;` (the
//   strings-file shortcut).
// - An array is `( value, value )`; a trailing comma is allowed.
// - A string is quoted with `"` or `'`, or is a bare word of letters, digits and `_$/:.-`.
//   Escapes in quoted strings: \a \b \f \n \r \t \v, \\ \" \', `\UXXXX` (1 to 4 hex digits, a
//   UTF-16 unit; a surrogate pair joins into one character, a lone surrogate becomes U+FFFD),
//   `\ooo` (1 to 3 octal digits: the character of that code, codes 128 to 255 taken as Latin-1);
//   a backslash before any other character stands for that character.
// - Data is `<hex digits>`, in whole bytes, with white space between bytes.
// - `//` comments run to the end of the line, `/* */` comments may span lines.
// - The strings-file form: the whole text may be the inside of a dictionary without its braces
//   (`Filter = { ... };`).
// There are no numbers, booleans or dates in this form: `YES`, `1` and `1144.17` are strings,
// and the readers of a value decide what a string means (NSString's boolValue, doubleValue).
//
// The text is UTF-8 (a byte-order mark is skipped) or UTF-16 with a byte-order mark. Anything
// else is an error naming the line, never a crash or a hang: a malformed text, strings that are not
// UTF-8, a NUL character (the platform's property-list writer cannot hold one) and containers
// nested deeper than `maxDepth`. The reader runs in one pass over the text, in time and stack
// bounded by its size and `maxDepth`.
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <span>

namespace foundation::plist {

// The object the text describes; its root container is mutable when asked. The error reads
// "line N: what is wrong".
Expected<Ref<NSObject>> parseText(std::span<const std::uint8_t> bytes, Root root = Root::Immutable,
                                  int maxDepth = kMaxDepth);

} // namespace foundation::plist
