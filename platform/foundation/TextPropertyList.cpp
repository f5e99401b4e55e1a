/*
 * Turns the bytes of a text property list into foundation objects by recursive descent.
 * `parseText` settles the encoding, so that `TextReader` sees text without a byte-order mark, and
 * `parseDocument` then chooses between a single value and a dictionary without braces. `value`
 * picks the parser from the first character, and `dictionaryContent` and `array` call it again
 * with a greater depth, which bounds the recursion. The parsers share the cursor `p_`, the line
 * counter `line_` and the first error, so whichever of them moves over a newline must count it.
 */
#include "platform/foundation/TextPropertyList.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation::plist {

namespace {

bool isBareCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// -1 marks a character that is no hex digit; callers test for a negative value before they shift
// or add.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The first byte's high bits give the length and each later byte carries six bits: U+00E9 becomes
// C3 A9, U+1F600 becomes F0 9F 98 80. Nothing is checked here, so callers must first rule out
// surrogates and codes above U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or codes past U+10FFFF).
bool isUtf8(std::string_view s) {
    // Unsigned bytes are needed: plain `char` may be negative from 0x80 on, and the `< 0x80` test
    // would then take such a byte for ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t c;
        if ((*p & 0xE0) == 0xC0) {
            extra = 1;
            c = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2;
            c = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3;
            c = *p & 0x07;
        } else {
            return false;
        }
        // The lead byte itself counts in `end - p`, so with one more byte wanted and only the lead
        // left, 1 <= 1 refuses before `p[1]` is read.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // The smallest code that needs each length, indexed by `extra`: C0 80 decodes to 0, which
        // is below 0x80 and so refused as overlong.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

// UTF-16 text after its byte-order mark, as UTF-8; false when it is not well-formed.
bool utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian, std::string& out) {
    // An odd count leaves half a unit; refusing it here lets `unit` read `i + 1` without a check
    // of its own.
    if (bytes.size() % 2 != 0) return false;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half gives ten bits: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // The low half is used up as well; without this step the next round would meet it
            // alone and refuse the text.
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, c);
    }
    return true;
}

// One pass over the text. Each parse function starts at the first character of its value and
// leaves `p_` after it; on failure it records the first error and returns null, and every caller
// gives up at once.
class TextReader {
public:
    // Keeps pointers into `text`, whose bytes must outlive the reader.
    TextReader(std::string_view text, Root root, int maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), root_(root), maxDepth_(maxDepth) {}

    Expected<Ref<NSObject>> parseDocument() {
        if (!skipSpace()) return failure();
        if (atEnd()) {
            fail("the text holds no property list");
            return failure();
        }
        // The strings-file form: the text begins with a key followed by `=` or `;`.
        const char* start = p_;
        const int startLine = line_;
        // A leading string is ambiguous: `a = b;` opens a dictionary, `a` alone is a value. The
        // string is read once as a trial and the character after it decides. An error in the trial
        // is final, as a second reading would meet it too.
        if (*p_ == '"' || *p_ == '\'' || isBareCharacter(static_cast<unsigned char>(*p_))) {
            if (!string()) return failure();
            if (!skipSpace()) return failure();
            const bool stringsFile = !atEnd() && (*p_ == '=' || *p_ == ';');
            p_ = start;
            // Goes back together with `p_`, or newlines in or after the key would be counted
            // twice.
            line_ = startLine;
            if (stringsFile) {
                // Without braces the content runs to the end of the text, so no check for trailing
                // characters has to follow.
                Ref<NSObject> d = dictionaryContent(0, false, startLine);
                if (!d) return failure();
                return d;
            }
        }
        Ref<NSObject> value = this->value(0);
        if (!value || !skipSpace()) return failure();
        if (!atEnd()) {
            fail("unexpected " + describe(*p_) + " after the property list");
            return failure();
        }
        return value;
    }

private:
    const char* p_;
    const char* end_;
    Root root_;
    int maxDepth_;
    int line_ = 1;
    std::string error_;

    [[nodiscard]] bool atEnd() const { return p_ == end_; }

    // Only the first error is kept, with the line at the moment of the call. Callers that want to
    // name the place where something opened set `line_` back before calling.
    void fail(const std::string& what) {
        if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + what;
    }
    [[nodiscard]] Error failure() const { return Error{error_}; }

    // A space, a control character or a byte above ASCII is shown in hex, such as `byte 0x0A` for
    // a newline.
    static std::string describe(char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
        static const char* const kHex = "0123456789ABCDEF";
        return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
    }

    // Skips white space and comments; false (with the error) for a comment left open.
    bool skipSpace() {
        while (p_ < end_) {
            const char c = *p_;
            if (c == '\n') {
                ++line_;
                ++p_;
            } else if (isSpace(static_cast<unsigned char>(c))) {
                ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
                const int opened = line_;
                p_ += 2;
                for (;;) {
                    if (end_ - p_ < 2) {
                        line_ = opened;
                        fail("the comment opened here is not closed");
                        return false;
                    }
                    if (p_[0] == '*' && p_[1] == '/') break;
                    if (*p_ == '\n') ++line_;
                    ++p_;
                }
                p_ += 2;
            } else {
                // A single `/` ends up here too and is left in place, since it may begin a bare
                // word such as a path.
                break;
            }
        }
        return true;
    }

    // Expects white space to be skipped already. The depth counts the enclosing containers: with a
    // limit of 2, `((a))` passes and `(((a)))` fails at the third bracket, where the depth is 2.
    Ref<NSObject> value(int depth) {
        if (atEnd()) {
            fail("expected a value, found the end of the text");
            return nullptr;
        }
        switch (*p_) {
        case '{':
        case '(': {
            if (depth >= maxDepth_) {
                fail("containers nested deeper than " + std::to_string(maxDepth_));
                return nullptr;
            }
            const int opened = line_;
            const bool isDictionary = *p_ == '{';
            ++p_;
            return isDictionary ? dictionaryContent(depth, true, opened) : array(depth, opened);
        }
        case '<':
            return data();
        default:
            if (*p_ == '"' || *p_ == '\'' || isBareCharacter(static_cast<unsigned char>(*p_)))
                return string();
            fail("expected a value, found " + describe(*p_));
            return nullptr;
        }
    }

    // The root container is mutable when asked; everything inside it is immutable.
    Ref<NSObject> finish(NSDictionary::Storage entries, int depth) const {
        // Depth 0 is the root in both forms, with braces or without.
        if (depth == 0 && root_ == Root::Mutable) return make<NSMutableDictionary>(std::move(entries));
        return make<NSDictionary>(std::move(entries));
    }
    Ref<NSObject> finish(NSArray::Storage items, int depth) const {
        if (depth == 0 && root_ == Root::Mutable) return make<NSMutableArray>(std::move(items));
        return make<NSArray>(std::move(items));
    }

    // After `{` when braced; the whole text in the strings-file form.
    Ref<NSObject> dictionaryContent(int depth, bool braced, int opened) {
        // Entries are gathered in text order, repeated keys included, and handed over together at
        // the end; a failure before that drops them.
        NSDictionary::Storage entries;
        for (;;) {
            if (!skipSpace()) return nullptr;
            // The end of the text is judged in this one place: legal without braces, otherwise an
            // error that names the opening line. Later steps use `continue` to come back here.
            if (atEnd()) {
                if (!braced) break;
                line_ = opened;
                fail("the dictionary opened here is not closed");
                return nullptr;
            }
            if (braced && *p_ == '}') {
                ++p_;
                break;
            }
            if (!(*p_ == '"' || *p_ == '\'' || isBareCharacter(static_cast<unsigned char>(*p_)))) {
                fail("expected a key (a string) in the dictionary, found " + describe(*p_));
                return nullptr;
            }
            Ref<NSString> key = string();
            if (!key || !skipSpace()) return nullptr;
            if (!atEnd() && *p_ == ';') { // `key;` is `key = key;`
                ++p_;
                entries.push_back({key, key});
                continue;
            }
            if (atEnd() && braced) continue; // reported as the dictionary left open
            // Without braces, a key at the very end lands here, so `a = b; c` is refused.
            if (atEnd() || *p_ != '=') {
                fail("expected '=' after the key \"" + key->string() + "\"");
                return nullptr;
            }
            ++p_;
            if (!skipSpace()) return nullptr;
            Ref<NSObject> value = this->value(depth + 1);
            if (!value || !skipSpace()) return nullptr;
            // `key` is empty after this move, which is why the message below reads it back from
            // `entries`.
            entries.push_back({std::move(key), std::move(value)});
            if (!atEnd() && *p_ == ';') {
                ++p_;
                continue;
            }
            // The last entry's `;` may be left out.
            if (atEnd() || (braced && *p_ == '}')) continue; // the end is checked above
            fail("expected ';' after the value of \"" + entries.back().key->string() + "\"");
            return nullptr;
        }
        return finish(std::move(entries), depth);
    }

    // After `(`.
    Ref<NSObject> array(int depth, int opened) {
        // `(a, )` ends at the bracket after the comma, while `(, a)` and `(a,, b)` fail because
        // `value` finds a comma where an item should start.
        NSArray::Storage items;
        for (;;) {
            if (!skipSpace()) return nullptr;
            if (atEnd()) {
                line_ = opened;
                fail("the array opened here is not closed");
                return nullptr;
            }
            if (*p_ == ')') {
                ++p_;
                break;
            }
            Ref<NSObject> item = value(depth + 1);
            if (!item || !skipSpace()) return nullptr;
            items.push_back(std::move(item));
            if (!atEnd() && *p_ == ',') {
                ++p_;
                continue;
            }
            if (atEnd()) continue; // reported as the array left open
            if (*p_ == ')') continue;
            fail("expected ',' or ')' in the array, found " + describe(*p_));
            return nullptr;
        }
        return finish(std::move(items), depth);
    }

    // At `<`.
    Ref<NSObject> data() {
        const int opened = line_;
        ++p_;
        std::vector<std::uint8_t> bytes;
        for (;;) {
            // Only white space may stand between bytes. Comments are not skipped here, so a `/` is
            // reported as a wrong digit.
            while (p_ < end_ && isSpace(static_cast<unsigned char>(*p_))) {
                if (*p_ == '\n') ++line_;
                ++p_;
            }
            if (atEnd()) {
                line_ = opened;
                fail("the data opened here is not closed with '>'");
                return nullptr;
            }
            if (*p_ == '>') {
                ++p_;
                break;
            }
            const int high = hexValue(static_cast<unsigned char>(*p_));
            // The length test keeps `p_[1]` inside the text, and -1 stands for a missing digit.
            // `<89 50>` gives two bytes; `<8 950>` fails at the 8, because a space stands where
            // its partner should be.
            const int low = end_ - p_ >= 2 ? hexValue(static_cast<unsigned char>(p_[1])) : -1;
            if (high < 0) {
                fail("expected hex digits in the data, found " + describe(*p_));
                return nullptr;
            }
            if (low < 0) {
                fail("data holds half a byte (hex digits come in pairs)");
                return nullptr;
            }
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
            p_ += 2;
        }
        return NSData::dataWithBytes(bytes.data(), bytes.size());
    }

    Ref<NSString> string() { return *p_ == '"' || *p_ == '\'' ? quoted() : bare(); }

    // Callers have tested the first character, so the word is never empty. It is ASCII throughout
    // and needs no UTF-8 check.
    Ref<NSString> bare() {
        const char* start = p_;
        while (p_ < end_ && isBareCharacter(static_cast<unsigned char>(*p_))) ++p_;
        return make<NSString>(std::string_view(start, static_cast<std::size_t>(p_ - start)));
    }

    // Copies plain stretches in one piece and stops only at characters that need care: the closing
    // quote, a backslash, a newline to be counted and NUL. The other kind of quote is plain text,
    // so `'say "hi"'` needs no escapes.
    Ref<NSString> quoted() {
        const char quote = *p_++;
        const int opened = line_;
        std::string out;
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && *p_ != quote && *p_ != '\\' && *p_ != '\n' && *p_ != '\0') ++p_;
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (atEnd()) {
                line_ = opened;
                fail("the string opened here is not closed");
                return nullptr;
            }
            const char c = *p_++;
            if (c == quote) break;
            if (c == '\n') {
                ++line_;
                out += '\n';
            } else if (c == '\0') {
                fail("a string holds a NUL character");
                return nullptr;
            } else if (!escape(out)) {
                return nullptr;
            }
        }
        // Checked on the finished string, because a sequence may be put together from plain bytes
        // and bytes that `escape` copied unchecked.
        if (!isUtf8(out)) {
            line_ = opened;
            fail("the string that starts here is not UTF-8");
            return nullptr;
        }
        return make<NSString>(std::move(out));
    }

    // After a backslash in a quoted string.
    bool escape(std::string& out) {
        if (atEnd()) return true; // the string's missing end is reported by the caller
        const char c = *p_;
        char32_t code;
        if (c >= '0' && c <= '7') {
            // At most three digits are taken, so `\1012` is `A` followed by `2`; the largest code,
            // `\777`, is U+01FF.
            code = 0;
            for (int i = 0; i < 3 && p_ < end_ && *p_ >= '0' && *p_ <= '7'; ++i)
                code = code * 8 + static_cast<char32_t>(*p_++ - '0');
        } else if (c == 'U') {
            ++p_;
            if (!hexUnit(code)) return false;
            // A high surrogate needs a low one in a second `\U` right after it: `\UD83D\UDE00`
            // joins into U+1F600. When none follows, `low` stays 0 and the replacement character
            // is used.
            if (code >= 0xD800 && code <= 0xDBFF) {
                char32_t low = 0;
                const char* afterHigh = p_;
                if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'U') {
                    p_ += 2;
                    if (!hexUnit(low)) return false;
                }
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    code = 0xFFFD;
                    // The escape that did not fit is read again on its own, so `\UD83D\U0041`
                    // gives U+FFFD and then `A`.
                    p_ = afterHigh;
                }
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
        } else {
            ++p_;
            switch (c) {
            case 'a': code = '\a'; break;
            case 'b': code = '\b'; break;
            case 'f': code = '\f'; break;
            case 'n': code = '\n'; break;
            case 'r': code = '\r'; break;
            case 't': code = '\t'; break;
            case 'v': code = '\v'; break;
            case '\n':
                ++line_;
                code = '\n';
                break;
            case '\0':
                code = 0; // refused below
                break;
            default:
                // \\ \" \' and any other character stand for themselves; a byte of a UTF-8
                // sequence is copied as it is and checked with the rest of the string.
                out += c;
                return true;
            }
        }
        // Catches `\0`, `\U0` and a backslash before a raw NUL alike.
        if (code == 0) {
            fail("a string holds a NUL character");
            return false;
        }
        appendUtf8(out, code);
        return true;
    }

    // After `\U`: one to four hex digits.
    bool hexUnit(char32_t& code) {
        // Stops early at a character that is no hex digit: `\U41g` gives `A`, then `g` as plain
        // text.
        code = 0;
        int digits = 0;
        for (; digits < 4 && p_ < end_; ++digits) {
            const int v = hexValue(static_cast<unsigned char>(*p_));
            if (v < 0) break;
            code = code * 16 + static_cast<char32_t>(v);
            ++p_;
        }
        if (digits == 0) fail("\\U in a string is not followed by hex digits");
        return digits > 0;
    }
};

} // namespace

Expected<Ref<NSObject>> parseText(std::span<const std::uint8_t> bytes, Root root, int maxDepth) {
    // Declared out here because `text` may point into it until the parse is done.
    std::string converted;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The mark also tells the byte order: FE FF is big-endian, FF FE little-endian. Text without a
    // mark is taken as UTF-8.
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                              (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        if (!utf16ToUtf8(bytes.subspan(2), bytes[0] == 0xFE, converted))
            return Error{"line 1: the text starts as UTF-16 but is not well-formed UTF-16"};
        text = converted;
    } else if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return TextReader(text, root, maxDepth).parseDocument();
}

} // namespace foundation::plist
