/*
 * Tests property-list bytes before a tree is built from them. `checkXml` goes through the text
 * from tag to tag with a depth counter. `checkBinary` tests the trailer first, since all later
 * reads rest on its numbers, then walks the objects from the top one with a stack of its own.
 * `BinaryList::parse` makes sure that an object lies inside the object area before the walk
 * follows its references.
 */
#include "platform/foundation/PlistGuard.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace foundation::plist {

namespace {

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The end of a tag that starts at `from` ("<name ...>"), stepping over quoted attribute values.
std::size_t tagEnd(std::string_view x, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
        char c = x[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// The end of a "<!DOCTYPE ...>" declaration, which may hold a bracketed internal subset.
std::size_t declarationEnd(std::string_view x, std::size_t from) {
    // A ">" inside the brackets belongs to an inner declaration and must not end the outer one, so
    // it counts only at bracket level zero.
    int brackets = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
        if (x[i] == '[')
            ++brackets;
        else if (x[i] == ']' && brackets > 0)
            --brackets;
        else if (x[i] == '>' && brackets == 0)
            return i;
    }
    return std::string_view::npos;
}

// `size` may be at most 8, which the callers see to; with more, the leading bytes would be shifted
// out. The bytes 01 02 give 258.
std::uint64_t bigEndian(const std::uint8_t* p, unsigned size) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Binary list object types (the high nibble of an object's marker byte).
enum : std::uint8_t {
    kSimple = 0x0,
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAsciiString = 0x5,
    kUtf16String = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kSet = 0xC,
    kDictionary = 0xD,
};

struct BinaryList {
    const std::uint8_t* d;
    std::uint64_t objectsEnd; // the offset table starts here
    std::uint64_t tableOffset;
    unsigned offsetSize;
    unsigned refSize;
    std::uint64_t count;

    struct Object {
        std::uint8_t type = 0;
        std::uint64_t children = 0; // references that follow (a dictionary: keys, then values)
        std::uint64_t keys = 0;     // of those, the leading ones that must be strings
        std::uint64_t refsAt = 0;
    };

    // Reads the object's header and checks that all of it lies inside the object area.
    bool parse(std::uint64_t index, Object& o) const {
        // The table is read without a test here: `index` must be below `count`, and the trailer's
        // numbers must have passed the tests in `checkBinary`.
        std::uint64_t off = bigEndian(d + tableOffset + index * offsetSize, offsetSize);
        // The first eight bytes are the file's header, so no object can start there.
        if (off < 8 || off >= objectsEnd) return false;
        const std::uint64_t end = objectsEnd;
        std::uint8_t marker = d[off];
        o.type = marker >> 4;
        unsigned info = marker & 0xF;
        std::uint64_t pos = off + 1;
        // The subtraction is unsigned, so `pos` must not pass `end`; each step below therefore
        // asks for room before it moves on.
        auto room = [&] { return end - pos; };
        // A low nibble under 15 is the length itself; 15 means that an integer object with the
        // length follows. For 5F 10 14 the second byte announces a one-byte integer, so `len` is
        // 20 and `pos` ends on the first character.
        auto length = [&](std::uint64_t& len) {
            if (info != 0xF) {
                len = info;
                return true;
            }
            if (pos >= end) return false;
            std::uint8_t m = d[pos];
            // At most 2 to the power 3, or 8, bytes are taken, as a longer length would not fit in
            // `len`.
            if ((m >> 4) != kInteger || (m & 0xF) > 3) return false;
            unsigned size = 1u << (m & 0xF);
            ++pos;
            if (room() < size) return false;
            len = bigEndian(d + pos, size);
            pos += size;
            return true;
        };
        std::uint64_t len = 0;
        switch (o.type) {
        case kSimple:
            return info == 0x8 || info == 0x9; // false, true
        case kInteger:
            return info <= 4 && room() >= (1u << info);
        case kReal:
            return (info == 2 || info == 3) && room() >= (1u << info);
        case kDate:
            return info == 3 && room() >= 8;
        case kData:
            return length(len) && len <= room();
        case kAsciiString:
            return length(len) && len <= room() && !std::memchr(d + pos, 0, len);
        case kUtf16String:
            // `len` counts two-byte units. The room is divided because doubling a huge `len` could
            // wrap round and pass the test.
            if (!length(len) || len > room() / 2) return false;
            // Only a unit with both bytes zero is a NUL: 00 41 has a zero byte but is the letter
            // A.
            for (std::uint64_t k = 0; k < len; ++k)
                if (d[pos + 2 * k] == 0 && d[pos + 2 * k + 1] == 0) return false;
            return true;
        // The nibble is one less than the number of bytes, so 0 means one byte.
        case kUid:
            return room() >= info + 1u;
        case kArray:
        case kSet:
            if (!length(len) || len > room() / refSize) return false;
            o.children = len;
            o.refsAt = pos;
            return true;
        case kDictionary:
            // Each entry takes two references: 3 entries with 2-byte references need 12 bytes.
            // Once this holds, `2 * len` below cannot overflow either.
            if (!length(len) || len > room() / (2 * refSize)) return false;
            o.children = 2 * len;
            o.keys = len;
            o.refsAt = pos;
            return true;
        default:
            return false;
        }
    }

    // For a dictionary of 3 entries, `k` from 0 to 2 gives the keys and 3 to 5 their values. `k`
    // must be below `children`, since `parse` checked the room for that many.
    [[nodiscard]] std::uint64_t child(const Object& o, std::uint64_t k) const {
        return bigEndian(d + o.refsAt + k * refSize, refSize);
    }
};

bool isContainer(std::uint8_t type) {
    return type == kArray || type == kSet || type == kDictionary;
}

} // namespace

bool isBinary(std::span<const std::uint8_t> bytes) {
    // The version digits are left out on purpose of this test: a list with another version still
    // goes to `checkBinary`, which refuses it, and is not taken for XML.
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0;
}

// True when the text holds a character reference to U+0000 ("&#0;", "&#x00;").
bool refersToNul(std::string_view x) {
    for (std::size_t i = x.find("&#"); i != std::string_view::npos; i = x.find("&#", i + 2)) {
        std::size_t j = i + 2;
        bool hex = j < x.size() && (x[j] == 'x' || x[j] == 'X');
        if (hex) ++j;
        std::size_t digits = j;
        while (j < x.size() && x[j] == '0')
            ++j;
        // In "&#x00;" the zeros run up to the ";", which makes it a NUL. "&#10;" stops at the "1"
        // and "&#;" has no digits, so neither counts.
        if (j > digits && j < x.size() && x[j] == ';') return true;
    }
    return false;
}

bool checkXml(std::span<const std::uint8_t> bytes, const Limits& limits) {
    std::string_view x = asText(bytes);
    // libplist keeps text as C strings and asserts that none holds a NUL character.
    if (x.find('\0') != std::string_view::npos || refersToNul(x)) return false;
    const int maxElements = limits.maxDepth + 2; // <plist>, the containers, one value element
    int depth = 0;
    std::size_t i = 0;
    while ((i = x.find('<', i)) != std::string_view::npos) {
        std::string_view rest = x.substr(i);
        std::size_t end;
        // Comments, CDATA and processing instructions are stepped over whole, so a tag written
        // inside one does not change the depth. The first two must be tested before the plain "<!"
        // case, which would match them too.
        if (rest.starts_with("<!--")) {
            end = x.find("-->", i + 4);
            if (end == std::string_view::npos) return false;
            i = end + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            end = x.find("]]>", i + 9);
            if (end == std::string_view::npos) return false;
            i = end + 3;
            continue;
        }
        if (rest.starts_with("<?")) {
            end = x.find("?>", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 2;
            continue;
        }
        if (rest.starts_with("<!")) {
            end = declarationEnd(x, i + 2);
        } else {
            end = tagEnd(x, i + 1);
            if (end == std::string_view::npos) return false;
            // The depth stops at zero, or stray end tags at the start could drive it negative and
            // buy room for deeper nesting. A tag that ends in "/>" opens nothing and is not
            // counted.
            if (rest.starts_with("</"))
                depth = std::max(0, depth - 1);
            else if (x[end - 1] != '/' && ++depth > maxElements)
                return false;
        }
        if (end == std::string_view::npos) return false;
        i = end + 1;
    }
    return true;
}

bool checkBinary(std::span<const std::uint8_t> bytes, const Limits& limits) {
    constexpr std::size_t kTrailer = 32;
    const std::size_t n = bytes.size();
    // The size comes first, as the reads of the header and of the 32-byte trailer depend on it.
    if (n < 8 + 1 + kTrailer || std::memcmp(bytes.data(), "bplist00", 8) != 0) return false;
    const std::uint8_t* t = bytes.data() + n - kTrailer;
    BinaryList list{};
    list.d = bytes.data();
    list.offsetSize = t[6];
    list.refSize = t[7];
    list.count = bigEndian(t + 8, 8);
    const std::uint64_t top = bigEndian(t + 16, 8);
    list.tableOffset = bigEndian(t + 24, 8);
    list.objectsEnd = list.tableOffset;
    const std::uint64_t tableEnd = n - kTrailer;
    if (list.offsetSize < 1 || list.offsetSize > 8 || list.refSize < 1 || list.refSize > 8)
        return false;
    if (list.count == 0 || top >= list.count) return false;
    if (list.tableOffset < 9 || list.tableOffset >= tableEnd) return false;
    // This ties `count` to the bytes present, which also bounds the three vectors below; a 64-bit
    // count taken as it stands could ask for any amount of memory. Dividing avoids an overflow in
    // the product.
    if (list.count > (tableEnd - list.tableOffset) / list.offsetSize) return false;

    // Depth-first walk without recursion. Each object is measured once: its size in the tree
    // libplist would build (shared objects count once per reference) and its container height.
    enum : std::uint8_t { kUnseen, kOnPath, kDone };
    std::vector<std::uint8_t> state(list.count, kUnseen);
    std::vector<std::uint8_t> type(list.count, 0);
    std::vector<std::uint64_t> size(list.count, 0);
    struct Frame {
        std::uint64_t index;
        BinaryList::Object object;
        std::uint64_t next = 0;
        std::uint64_t total = 1; // itself
    };
    // Sums stop one above the limit. That is enough to see that it was passed, and as both terms
    // are at most `cap`, the addition cannot wrap however often sizes double.
    const std::uint64_t cap = limits.maxObjects + 1;
    auto add = [cap](std::uint64_t a, std::uint64_t b) { return std::min(cap, a + b); };

    BinaryList::Object root;
    if (!list.parse(top, root)) return false;
    type[top] = root.type;
    if (!isContainer(root.type)) return true;
    std::vector<Frame> stack;
    stack.push_back({top, root});
    state[top] = kOnPath;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.object.children) {
            size[f.index] = f.total;
            state[f.index] = kDone;
            // Copied out because `pop_back` destroys the frame `f` refers to.
            std::uint64_t total = f.total;
            stack.pop_back();
            if (total > limits.maxObjects) return false;
            // A finished container adds its whole size to its parent. If A refers twice to B, and
            // B twice to one number, B counts 3 and A counts 7.
            if (!stack.empty()) stack.back().total = add(stack.back().total, total);
            continue;
        }
        const bool isKey = f.next < f.object.keys;
        // `next` moves on before a child is pushed, so the parent goes on with the following child
        // when it is on top again.
        const std::uint64_t c = list.child(f.object, f.next++);
        if (c >= list.count || state[c] == kOnPath) return false; // outside, or a cycle
        if (state[c] == kUnseen) {
            BinaryList::Object o;
            if (!list.parse(c, o)) return false;
            type[c] = o.type;
            if (isContainer(o.type)) {
                if (isKey) return false;
                if (stack.size() >= static_cast<std::size_t>(limits.maxDepth)) return false;
                state[c] = kOnPath;
                stack.push_back({c, o}); // `f` is no longer valid from here
                continue;
            }
            state[c] = kDone;
            size[c] = 1;
        }
        // Asked for objects seen earlier too, since one first met as a value can be used again as
        // a key.
        if (isKey && type[c] != kAsciiString && type[c] != kUtf16String) return false;
        // An object measured before adds its stored size again without a second walk, so the work
        // follows the references in the file and not the size of the expanded tree.
        f.total = add(f.total, size[c]);
    }
    return true;
}

} // namespace foundation::plist
