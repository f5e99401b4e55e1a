/*
 * Turns property-list bytes into Foundation objects and back, with libplist doing the binary and
 * XML work in between. Reading runs from the thread's file cache to parseOwned(), which picks the
 * encoding, has the bytes checked before libplist gets them, and lets convert() copy the node tree
 * into objects. Writing goes the other way: build() makes a node tree, serialize() turns it into
 * bytes and writeFile() stores them. Parses that go into the cache have an immutable root, and
 * withRoot() derives what each reader asked for.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/ParsedFileCache.h"
#include "platform/foundation/PlistGuard.h"
#include "platform/foundation/TextPropertyList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <limits>

namespace foundation::plist {

namespace {

// libplist hands out copies made with malloc; this frees them at the end of the scope.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Malloced = std::unique_ptr<T, MallocFree>;

// libplist's binary reader splits a date into whole seconds truncated towards zero and the
// size of the fraction, so a date before the epoch has a negative second and a positive fraction
// that counts away from zero. The XML reader has no fractions.
double dateSeconds(plist_t node) {
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    double fraction = std::abs(static_cast<double>(usec)) / 1e6;
    // The fraction is moved away from zero on the side of the second's sign: -2 with 250000
    // microseconds gives -2.25, and 2 with 250000 gives 2.25.
    return sec < 0 ? static_cast<double>(sec) - fraction : static_cast<double>(sec) + fraction;
}

// Copies a node and everything below it; the node stays the caller's. `depth` is the number of
// containers around the node. A null from any child makes its container null too, so a tree is
// converted whole or not at all.
Ref<NSObject> convert(plist_t node, int depth, bool isRoot, Root root) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return NSNumber::numberWithBool(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The node holds an unsigned value and the cast keeps its bits, so 2^64 - 3 is read as -3.
        return NSNumber::numberWithInteger(static_cast<NSInteger>(v));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // A UID becomes an ordinary integer. build() has no UID case, so writing the object again
        // gives an integer node.
        return NSNumber::numberWithInteger(static_cast<NSInteger>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return NSNumber::numberWithDouble(v);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        Malloced<char> s(raw);
        return make<NSString>(s ? s.get() : "");
    }
    case PLIST_DATE:
        return NSDate::dateWithTimeIntervalSinceReferenceDate(dateSeconds(node));
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        Malloced<char> d(raw);
        return NSData::dataWithBytes(d.get(), d ? length : 0);
    }
    case PLIST_ARRAY: {
        // The root has depth 0, so exactly kMaxDepth nested containers are accepted. Plain values
        // inside the deepest one have depth kMaxDepth and still pass, because only containers are
        // tested.
        if (depth >= kMaxDepth) return nullptr;
        NSArray::Storage items;
        items.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        // Owns the iterator, so that the early return for a failed child frees it as well.
        Malloced<void> iter(it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            Ref<NSObject> o = convert(item, depth + 1, false, root);
            if (!o) return nullptr;
            items.push_back(std::move(o));
        }
        // `isRoot` is false in the recursive calls, so containers below the root are immutable
        // even when a mutable root is asked for.
        if (isRoot && root == Root::Mutable) return make<NSMutableArray>(std::move(items));
        return make<NSArray>(std::move(items));
    }
    case PLIST_DICT: {
        if (depth >= kMaxDepth) return nullptr;
        NSDictionary::Storage entries;
        entries.reserve(plist_dict_get_size(node));
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        Malloced<void> iter(it);
        for (;;) {
            char* rawKey = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &rawKey, &value);
            // Takes the key before the test for the end, so it is freed on every way out of this
            // pass of the loop.
            Malloced<char> key(rawKey);
            if (!value) break;
            Ref<NSObject> o = convert(value, depth + 1, false, root);
            if (!o) return nullptr;
            entries.push_back({make<NSString>(key ? key.get() : ""), std::move(o)});
        }
        if (isRoot && root == Root::Mutable) return make<NSMutableDictionary>(std::move(entries));
        return make<NSDictionary>(std::move(entries));
    }
    default:
        return nullptr; // keys appear only inside dictionaries; "none" is no value
    }
}

// Makes a new node tree that the caller must free or attach to a parent. Null means that the
// object, or something inside it, has no property-list form or lies too deep; no partial tree is
// returned. The depth test also ends the recursion for a container that holds itself.
plist_t build(const NSObject* o, int depth, bool wholeSeconds) {
    if (!o || depth > kMaxDepth) return nullptr;
    if (auto* s = dynamic_cast<const NSString*>(o)) return plist_new_string(s->UTF8String());
    if (auto* n = dynamic_cast<const NSNumber*>(o)) {
        switch (n->kind()) {
        case NSNumber::Kind::Boolean:
            return plist_new_bool(n->boolValue() ? 1 : 0);
        case NSNumber::Kind::Integer:
            return plist_new_uint(static_cast<uint64_t>(n->integerValue()));
        case NSNumber::Kind::Real:
            return plist_new_real(n->doubleValue());
        }
    }
    if (auto* d = dynamic_cast<const NSDate*>(o)) {
        // Whole seconds rounded down and a fraction in [0, 1), which the binary writer adds back
        // up. The XML writer truncates the sum towards zero, which for a date before 2001 is the
        // next second; it gets the whole second alone, the one the date lies in.
        double t = d->timeIntervalSinceReferenceDate();
        // For -1.25 this gives -2, and the fraction below becomes 750000 microseconds: -2 + 0.75
        // is -1.25 again. With `wholeSeconds` only the -2 is kept.
        double sec = std::floor(t);
        // NaN would slip through both range comparisons, hence the separate test for finite
        // values. The range must be settled before the casts below, as converting a double that
        // does not fit an int32_t is undefined.
        if (!std::isfinite(t) || sec < std::numeric_limits<int32_t>::min() ||
            sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        auto usec = wholeSeconds ? 0 : static_cast<int32_t>(std::llround((t - sec) * 1e6));
        // Rounding to microseconds can reach a full second: 4.9999999 gives second 4 and 1000000
        // microseconds, which is carried over to second 5 and 0. At the largest int32_t second
        // there is no room for the carry, so the date is refused.
        if (usec >= 1000000) {
            if (sec >= std::numeric_limits<int32_t>::max()) return nullptr;
            sec += 1;
            usec = 0;
        }
        return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    if (auto* data = dynamic_cast<const NSData*>(o))
        return plist_new_data(reinterpret_cast<const char*>(data->bytes()), data->length());
    if (auto* a = dynamic_cast<const NSArray*>(o)) {
        // Holds the unfinished array, so that a failing item frees it together with the items
        // already appended.
        PlistPtr array(plist_new_array());
        for (const auto& item : *a) {
            plist_t p = build(item.get(), depth + 1, wholeSeconds);
            if (!p) return nullptr;
            // From here the array owns the item's node; freeing it separately would free it twice.
            plist_array_append_item(array.get(), p);
        }
        return array.release();
    }
    if (auto* dict = dynamic_cast<const NSDictionary*>(o)) {
        PlistPtr node(plist_new_dict());
        for (const auto& [key, value] : *dict) {
            plist_t p = build(value.get(), depth + 1, wholeSeconds);
            if (!p) return nullptr;
            // The dictionary takes over the value's node, as the array does with its items.
            plist_dict_set_item(node.get(), key->UTF8String(), p);
        }
        return node.release();
    }
    return nullptr;
}

// Parses bytes the caller owns; appends a terminating zero for the XML reader's sake.
Expected<Ref<NSObject>> parseOwned(std::vector<std::uint8_t>& bytes, Root root) {
    if (bytes.empty()) return Error{"it is empty"};
    // libplist takes lengths as uint32_t; the one byte held back leaves room for the terminating
    // zero within that range.
    if (bytes.size() > std::numeric_limits<uint32_t>::max() - 1) return Error{"it is too large"};
    plist_t node = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    switch (encodingOf(bytes)) {
    case Encoding::Text:
        // The text form does not pass through libplist: its parser builds the objects itself and
        // is given the root kind and depth limit directly.
        return parseText(bytes, root, kMaxDepth);
    case Encoding::Binary:
        // The check has to come before the parse, since libplist recurses and expands shared
        // objects while it builds the tree.
        if (!checkBinary(bytes, {kMaxDepth, kMaxObjects}))
            return Error{"it is a binary property list that is malformed, nests deeper than " +
                         std::to_string(kMaxDepth) + " containers or expands past " +
                         std::to_string(kMaxObjects) + " objects"};
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), length, &node);
        break;
    case Encoding::XML:
        if (!checkXml(bytes, {kMaxDepth, kMaxObjects}))
            return Error{"it is an XML property list that is malformed, holds a NUL character or "
                         "nests deeper than " +
                         std::to_string(kMaxDepth) + " containers"};
        // `length` was taken earlier and does not count this zero. The push may move the buffer,
        // so data() is asked for only afterwards.
        bytes.push_back(0);
        plist_from_xml(reinterpret_cast<const char*>(bytes.data()), length, &node);
        // Restores the file's exact bytes. readFileWithError() keeps this same vector for
        // comparison with later reads, and a leftover zero would make an identical file look
        // different.
        bytes.pop_back();
        break;
    }
    // Takes ownership of whatever libplist made, so the tree is freed on each return below; the
    // converted objects do not depend on it.
    PlistPtr tree(node);
    if (!tree) return Error{"it is not a well-formed property list (libplist cannot parse it)"};
    Ref<NSObject> object = convert(tree.get(), 0, true, root);
    if (!object) return Error{"its root is not a property-list value"};
    return object;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view prefix) {
    // `at` must not exceed the size, or the unsigned subtraction wraps and the comparison runs
    // past the end.
    return bytes.size() - at >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

Ref<NSObject> fromPlist(plist_t node, Root root) {
    return node ? convert(node, 0, true, root) : nullptr;
}

PlistPtr toPlist(const NSObject* object, NSPropertyListFormat format) {
    // The XML format asks build() for whole seconds only; other formats keep the fraction of a
    // date.
    return PlistPtr(build(object, 0, format == NSPropertyListFormat::XML));
}

Encoding encodingOf(std::span<const std::uint8_t> bytes) {
    if (isBinary(bytes)) return Encoding::Binary;
    // A UTF-8 byte order mark and leading whitespace are skipped only for this decision; the
    // parser still receives them.
    std::size_t at = startsWith(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' ||
                                 bytes[at] == '\r'))
        ++at;
    // A lone `<` at the very end has nothing after it to tell an element from data, so it counts
    // as text.
    if (at + 1 >= bytes.size() || bytes[at] != '<') return Encoding::Text;
    // `<?xml`, `<!DOCTYPE`, `<!--` and any element (`<plist>`, `<dict>`) are XML. The text form's
    // data (`<0fbd77>`) is hex digits: an element's name always has a letter past `f`.
    const std::uint8_t next = bytes[at + 1];
    if (next == '?' || next == '!') return Encoding::XML;
    // `<dict>` is settled at its `i`. `<fade01>` runs through `fade`, stops at the digit and stays
    // text.
    for (std::size_t i = at + 1; i < bytes.size() && std::isalpha(bytes[i]); ++i)
        if (std::tolower(bytes[i]) > 'f') return Encoding::XML;
    return Encoding::Text;
}

Expected<Ref<NSObject>> parseWithError(std::span<const std::uint8_t> bytes, Root root) {
    // parseOwned() appends to its vector for a while, which a borrowed span does not allow.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    return parseOwned(copy, root);
}

Ref<NSObject> parse(std::span<const std::uint8_t> bytes, Root root) {
    Expected<Ref<NSObject>> parsed = parseWithError(bytes, root);
    return parsed ? std::move(*parsed) : nullptr;
}

namespace {

// What a reader gets from a parse kept with an immutable root.
Ref<NSObject> withRoot(const Ref<NSObject>& parsed, Root root) {
    // Immutable readers share the kept object itself. A mutable root must be a new container, or
    // one reader's changes would show up in the cache and in what later readers get.
    if (root == Root::Immutable) return parsed;
    if (auto* d = dynamic_cast<const NSDictionary*>(parsed.get()))
        return make<NSMutableDictionary>(*d); // the parse's keys are unique: copied as they are
    // Copies the references, not the items, so the cost grows with the root's own count and not
    // with the whole tree.
    if (auto* a = dynamic_cast<const NSArray*>(parsed.get()))
        return make<NSMutableArray>(NSArray::Storage(a->begin(), a->end()));
    return parsed;
}

} // namespace

Expected<Ref<NSObject>> readFileWithError(StringArg phonePath, Root root) {
    if (phonePath.view.empty()) return Error{"no file is named"};
    ParsedFileCache& files = ParsedFileCache::forThisThread();
    ParsedFileCache::Look look;
    // On null, `look` is still filled in and is used below for the path and for keep().
    if (Ref<NSObject> parsed = files.unchanged(phonePath.view, look)) return withRoot(parsed, root);
    // Not found by the cache's stat (missing, or not a regular file): the read says which.
    const std::filesystem::path path =
        look.found ? std::filesystem::path(*look.host) : DeviceRoot::resolve(phonePath.view);
    std::vector<std::uint8_t> bytes;
    int error = 0;
    switch (file::readAll(path, bytes, kMaxFileSize, &error)) {
    case file::ReadStatus::Ok: break;
    case file::ReadStatus::Missing: return Error{"there is no such file"};
    case file::ReadStatus::NotRegular: return Error{"it is not a regular file"};
    case file::ReadStatus::TooLarge:
        return Error{"it is larger than " + std::to_string(kMaxFileSize) + " bytes"};
    case file::ReadStatus::Failed:
        return Error{std::string("it cannot be read: ") + std::strerror(error)};
    }
    // A file too large to keep, or one that appeared after the cache's stat, is parsed uncached.
    if (bytes.size() > ParsedFileCache::kLargest || !look.found) return parseOwned(bytes, root);
    Ref<NSObject> parsed;
    // The stat did not vouch for the entry, yet the bytes may be the same: the file was rewritten
    // with equal contents, or had not settled when it was kept. The old parse then serves again.
    if (ParsedFileCache::Entry* e = files.find(phonePath.view); e && e->bytes == bytes)
        parsed = e->parsed;
    if (!parsed) {
        // Parsed as immutable whatever `root` says, because the result goes into the cache;
        // withRoot() makes the mutable copy afterwards. A failed parse is not kept, so a broken
        // file is read and parsed again at the next call.
        Expected<Ref<NSObject>> fresh = parseOwned(bytes, Root::Immutable);
        if (!fresh) return fresh;
        parsed = std::move(*fresh);
    }
    // Done even when the old parse was reused: it stores the new stat and settled state, without
    // which an unchanged file would be read again every time.
    files.keep(phonePath.view, std::move(bytes), parsed, look);
    return withRoot(parsed, root);
}

Ref<NSObject> readFile(StringArg phonePath, Root root) {
    Expected<Ref<NSObject>> read = readFileWithError(phonePath, root);
    return read ? std::move(*read) : nullptr;
}

Ref<NSDictionary> readDictionaryFile(StringArg phonePath, Root root) {
    return cast<NSDictionary>(readFile(phonePath, root));
}

// `out` is replaced only on success; on false it still holds what the caller had in it.
bool serialize(const NSObject* object, NSPropertyListFormat format,
               std::vector<std::uint8_t>& out) {
    PlistPtr tree = toPlist(object, format);
    if (!tree) return false;
    char* raw = nullptr; // libplist writes only into a null pointer
    uint32_t length = 0;
    if (format == NSPropertyListFormat::Binary)
        plist_to_bin(tree.get(), &raw, &length);
    else
        plist_to_xml(tree.get(), &raw, &length);
    if (!raw) return false;
    // The bytes are copied out first, as the buffer belongs to libplist and goes back through the
    // free function of its own format.
    out.assign(raw, raw + length);
    if (format == NSPropertyListFormat::Binary)
        plist_to_bin_free(raw);
    else
        plist_to_xml_free(raw);
    return true;
}

bool writeFile(const NSObject* object, StringArg phonePath, NSPropertyListFormat format,
               bool atomically) {
    if (phonePath.view.empty()) return false;
    std::vector<std::uint8_t> bytes;
    // Serializing comes before the file is touched, so an object that cannot be written leaves an
    // existing file as it was. The cache is not told of a write; the stat of a later read has to
    // notice it.
    if (!serialize(object, format, bytes)) return false;
    return file::write(DeviceRoot::resolve(phonePath.view), bytes, atomically);
}

} // namespace foundation::plist
