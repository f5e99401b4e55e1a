/*
 * Entries live in a vector in insertion order, and writes to them go through set, remove or clear.
 * Lookups go through find, which scans a small dictionary and builds a hash index on the first
 * lookup in a larger one. That index holds positions in the vector and views of the key text, so
 * it must be extended on an append and dropped whenever positions shift. Reading and writing files
 * is handed to the property-list functions, with writeToURL adding a reason when it fails.
 */
#include "platform/foundation/NSDictionary.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstring>

#include <cctype>

RT_DEFINE_CLASS(NSDictionary, NSObject)
RT_DEFINE_CLASS(NSMutableDictionary, NSDictionary)

namespace {
// Only lines after the first are shifted, since the first follows "key = " on its own line. Each
// nesting level passes through here again, so depth adds up by four spaces.
std::string indented(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

// Keys print bare when they are plain words, quoted otherwise, as the phone prints them.
std::string keyText(std::string_view key) {
    // An empty key counts as not plain and prints as a pair of quotes.
    bool plain = !key.empty();
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) plain = false;
    return plain ? std::string(key) : "\"" + std::string(key) + "\"";
}
} // namespace

// Going through set gives literals the same rules as later changes: a null value leaves no entry,
// and a, b, a with values 1, 2, 3 ends as a = 3, b = 2.
NSDictionary::NSDictionary(std::initializer_list<Pair> entries) {
    entries_.reserve(entries.size());
    for (const auto& e : entries)
        set(e.key, e.value.get());
}

NSDictionary::NSDictionary(Storage entries) {
    entries_.reserve(entries.size());
    for (auto& e : entries)
        set(e.key, e.value.get());
}

// A null other gives an empty dictionary, not null.
Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return other ? make<NSDictionary>(*other) : make<NSDictionary>();
}

Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(foundation::StringArg phonePath) {
    return foundation::plist::readDictionaryFile(phonePath);
}

// Const because lookups call it, so reading a large dictionary can change index_ and indexed_.
void NSDictionary::buildIndex() const {
    index_.clear();
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(entries_[i].key->view(), i);
    indexed_ = true;
}

// Twelve entries are still scanned; with the thirteenth the index takes over. Returns npos for an
// absent key.
std::size_t NSDictionary::find(std::string_view key) const {
    if (entries_.size() <= kScanLimit) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key->view() == key) return i;
        return std::string_view::npos;
    }
    if (!indexed_) buildIndex();
    auto it = index_.find(key);
    return it == index_.end() ? std::string_view::npos : it->second;
}

void NSDictionary::set(foundation::StringArg key, id value) {
    if (!value) {
        remove(key.view);
        return;
    }
    std::size_t i = find(key.view);
    // The position and the stored key stay as they were, so the index remains valid.
    if (i != std::string_view::npos) {
        entries_[i].value = value;
        return;
    }
    // An NSString key is immutable, so it can be shared instead of copied.
    Ref<NSString> k =
        key.object ? Ref<NSString>(const_cast<NSString*>(key.object)) : make<NSString>(key.view);
    // Growing the vector moves the Refs, not the NSString objects they point to, so the views in
    // the index survive.
    entries_.push_back({std::move(k), Ref<NSObject>(value)});
    // Runs after the append, because it needs the stored key's text and its final position.
    // Without an index there is nothing to extend; the next large lookup builds one.
    if (indexed_) index_.emplace(entries_.back().key->view(), entries_.size() - 1);
}

void NSDictionary::remove(std::string_view key) {
    std::size_t i = find(key);
    if (i == std::string_view::npos) return;
    index_.clear(); // it views the keys and holds positions; rebuilt on the next large lookup
    indexed_ = false;
    // The entry is released after the list is whole again, in case its value's release reaches
    // back into this dictionary.
    Entry gone = std::move(entries_[i]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

id NSDictionary::objectForKey(foundation::StringArg key) const {
    std::size_t i = find(key.view);
    return i == std::string_view::npos ? nullptr : entries_[i].value.get();
}

// Same order as allValues, so position i in both belongs to the same entry.
Ref<NSArray> NSDictionary::allKeys() const {
    NSArray::Storage keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_)
        keys.emplace_back(e.key);
    return make<NSArray>(std::move(keys));
}

Ref<NSArray> NSDictionary::allValues() const {
    NSArray::Storage values;
    values.reserve(entries_.size());
    for (const auto& e : entries_)
        values.push_back(e.value);
    return make<NSArray>(std::move(values));
}

bool NSDictionary::writeToFile(foundation::StringArg phonePath, bool atomically) const {
    return writeToFile(phonePath, atomically, NSPropertyListFormat::XML);
}

bool NSDictionary::writeToFile(foundation::StringArg phonePath, bool atomically,
                               NSPropertyListFormat format) const {
    return foundation::plist::writeFile(this, phonePath, format, atomically);
}

// Serialises first, so a value that a property list cannot hold fails before the file is touched.
// A null URL gives an empty path and ends in the same error.
bool NSDictionary::writeToURL(const NSURL* url, Ref<NSError>* error) const {
    const std::string path = url ? url->pathText() : std::string();
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !foundation::plist::serialize(this, NSPropertyListFormat::XML, bytes)) {
        NSError::report(error, make<NSError>(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                                             "cannot write \"" + path +
                                                 "\": not a property list or no file URL"));
        return false;
    }
    int err = 0;
    if (foundation::file::write(foundation::DeviceRoot::resolve(path), bytes, true, &err))
        return true;
    // A full disk or an exhausted quota counts as out of space, and a read-only file system as
    // missing permission. The exact errno travels along in the error.
    const NSInteger code = err == ENOSPC || err == EDQUOT ? NSFileWriteOutOfSpaceError
                           : err == EROFS || err == EACCES || err == EPERM
                               ? NSFileWriteNoPermissionError
                               : NSFileWriteUnknownError;
    NSError::report(error,
                    make<NSError>(NSCocoaErrorDomain, code,
                                  "cannot write \"" + path + "\": " + std::strerror(err), err));
    return false;
}

// Keys are unique, so equal counts plus every key of this one found in the other prove the key
// sets equal, whatever their order.
bool NSDictionary::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* d = dynamic_cast<const NSDictionary*>(other);
    if (!d || d->count() != count()) return false;
    for (const auto& e : entries_) {
        id v = d->objectForKey(e.key->view());
        if (!v || !e.value->isEqual(v)) return false;
    }
    return true;
}

std::string NSDictionary::description() const {
    if (entries_.empty()) return "{\n}";
    std::string out = "{\n";
    for (const auto& e : entries_)
        out += "    " + keyText(e.key->view()) + " = " + indented(e.value->description()) + ";\n";
    return out + "}";
}

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return other ? make<NSMutableDictionary>(*other) : make<NSMutableDictionary>();
}

// Root::Mutable asks the reader for a mutable root, which the cast relies on.
Ref<NSMutableDictionary>
NSMutableDictionary::dictionaryWithContentsOfFile(foundation::StringArg phonePath) {
    return cast<NSMutableDictionary>(
        foundation::plist::readDictionaryFile(phonePath, foundation::plist::Root::Mutable));
}

// The entries are moved out first, so their values are released when gone ends, after the
// dictionary is already empty and its index dropped.
void NSMutableDictionary::removeAllObjects() {
    Storage gone = std::move(entries_);
    clear();
}

// Keys already present keep their position and take the other's value; new ones are appended in
// the other's order. Adding a dictionary to itself would change nothing, so it returns at once.
void NSMutableDictionary::addEntriesFromDictionary(const NSDictionary* other) {
    if (!other || other == this) return;
    for (const auto& e : *other)
        set(e.key, e.value.get());
}
