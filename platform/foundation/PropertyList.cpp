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

#include <cmath>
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
    return sec < 0 ? static_cast<double>(sec) - fraction : static_cast<double>(sec) + fraction;
}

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
        return NSNumber::numberWithInteger(static_cast<NSInteger>(v));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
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
        if (depth >= kMaxDepth) return nullptr;
        NSArray::Storage items;
        items.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        Malloced<void> iter(it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            Ref<NSObject> o = convert(item, depth + 1, false, root);
            if (!o) return nullptr;
            items.push_back(std::move(o));
        }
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
        double sec = std::floor(t);
        if (!std::isfinite(t) || sec < std::numeric_limits<int32_t>::min() ||
            sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        auto usec = wholeSeconds ? 0 : static_cast<int32_t>(std::llround((t - sec) * 1e6));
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
        PlistPtr array(plist_new_array());
        for (const auto& item : *a) {
            plist_t p = build(item.get(), depth + 1, wholeSeconds);
            if (!p) return nullptr;
            plist_array_append_item(array.get(), p);
        }
        return array.release();
    }
    if (auto* dict = dynamic_cast<const NSDictionary*>(o)) {
        PlistPtr node(plist_new_dict());
        for (const auto& [key, value] : *dict) {
            plist_t p = build(value.get(), depth + 1, wholeSeconds);
            if (!p) return nullptr;
            plist_dict_set_item(node.get(), key->UTF8String(), p);
        }
        return node.release();
    }
    return nullptr;
}

// Parses bytes the caller owns; appends a terminating zero for the XML reader's sake.
Ref<NSObject> parseOwned(std::vector<std::uint8_t>& bytes, Root root) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max() - 1) return nullptr;
    plist_t node = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (isBinary(bytes)) {
        if (!checkBinary(bytes, {kMaxDepth, kMaxObjects})) return nullptr;
        plist_from_bin(reinterpret_cast<const char*>(bytes.data()), length, &node);
    } else {
        if (!checkXml(bytes, {kMaxDepth, kMaxObjects})) return nullptr;
        bytes.push_back(0);
        plist_from_xml(reinterpret_cast<const char*>(bytes.data()), length, &node);
        bytes.pop_back();
    }
    PlistPtr tree(node);
    return tree ? convert(tree.get(), 0, true, root) : nullptr;
}

} // namespace

Ref<NSObject> fromPlist(plist_t node, Root root) {
    return node ? convert(node, 0, true, root) : nullptr;
}

PlistPtr toPlist(const NSObject* object, NSPropertyListFormat format) {
    return PlistPtr(build(object, 0, format == NSPropertyListFormat::XML));
}

Ref<NSObject> parse(std::span<const std::uint8_t> bytes, Root root) {
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    return parseOwned(copy, root);
}

namespace {

// What a reader gets from a parse kept with an immutable root.
Ref<NSObject> withRoot(const Ref<NSObject>& parsed, Root root) {
    if (root == Root::Immutable) return parsed;
    if (auto* d = dynamic_cast<const NSDictionary*>(parsed.get()))
        return make<NSMutableDictionary>(*d); // the parse's keys are unique: copied as they are
    if (auto* a = dynamic_cast<const NSArray*>(parsed.get()))
        return make<NSMutableArray>(NSArray::Storage(a->begin(), a->end()));
    return parsed;
}

} // namespace

Ref<NSObject> readFile(StringArg phonePath, Root root) {
    if (phonePath.view.empty()) return nullptr;
    ParsedFileCache& files = ParsedFileCache::forThisThread();
    ParsedFileCache::Look look;
    if (Ref<NSObject> parsed = files.unchanged(phonePath.view, look)) return withRoot(parsed, root);
    if (!look.found) return nullptr; // missing, or not a regular file: nothing to read
    const std::filesystem::path path = *look.host;
    std::vector<std::uint8_t> bytes;
    if (file::readAll(path, bytes, kMaxFileSize) != file::ReadStatus::Ok) return nullptr;
    if (bytes.size() > ParsedFileCache::kLargest) return parseOwned(bytes, root);
    Ref<NSObject> parsed;
    if (ParsedFileCache::Entry* e = files.find(phonePath.view); e && e->bytes == bytes)
        parsed = e->parsed;
    if (!parsed) parsed = parseOwned(bytes, Root::Immutable);
    if (!parsed) return nullptr;
    files.keep(phonePath.view, std::move(bytes), parsed, look);
    return withRoot(parsed, root);
}

Ref<NSDictionary> readDictionaryFile(StringArg phonePath, Root root) {
    return cast<NSDictionary>(readFile(phonePath, root));
}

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
    if (!serialize(object, format, bytes)) return false;
    return file::write(DeviceRoot::resolve(phonePath.view), bytes, atomically);
}

} // namespace foundation::plist
