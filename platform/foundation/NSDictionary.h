// NSDictionary and NSMutableDictionary: string keys to objects, in insertion order.
//
// Property lists have only string keys, so keys are NSStrings; every key argument takes a C
// string, a std::string, a string_view or an NSString (foundation::StringArg). The order of
// insertion is kept: iteration, allKeys, descriptions and written files follow it, and setting an
// existing key replaces its value in place. Storing null under a key removes the key.
//
// Lookups scan a small dictionary (a handful of settings) directly and use a hash index once it
// grows, so reading a small file fifty times a second costs no more than the parse itself.
//
// The file readers return null when the file is missing, unreadable, larger than
// foundation::plist::kMaxFileSize (4 MiB), not a property list, or not a dictionary at its root
// (PropertyList.h). Values inside a read dictionary are immutable; the mutable reader makes only
// the dictionary itself mutable, as on the phone.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class NSDictionary : public NSObject {
    RT_DECLARE_CLASS(NSDictionary)
public:
    struct Entry {
        Ref<NSString> key;
        Ref<NSObject> value;
    };
    using Storage = std::vector<Entry>;
    // For literal construction: {{"form", make<NSString>("bars")}, ...}.
    struct Pair {
        foundation::StringArg key;
        Ref<NSObject> value;
    };

    NSDictionary() = default;
    NSDictionary(std::initializer_list<Pair> entries);
    // Takes the entries in order; a key that comes again replaces the earlier value in place.
    explicit NSDictionary(Storage entries);
    // A new dictionary with the same entries in the same order (the values are shared).
    NSDictionary(const NSDictionary& other) : NSObject(), entries_(other.entries_) {}

    static Ref<NSDictionary> dictionary() { return make<NSDictionary>(); }
    static Ref<NSDictionary> dictionaryWithDictionary(const NSDictionary* other);
    static Ref<NSDictionary> dictionaryWithContentsOfFile(foundation::StringArg phonePath);

    [[nodiscard]] NSUInteger count() const { return entries_.size(); }
    // Borrowed: valid while the dictionary holds it. Null when the key is absent.
    [[nodiscard]] id objectForKey(foundation::StringArg key) const;
    [[nodiscard]] id operator[](foundation::StringArg key) const { return objectForKey(key); }
    [[nodiscard]] Ref<NSArray> allKeys() const;
    [[nodiscard]] Ref<NSArray> allValues() const;

    [[nodiscard]] Storage::const_iterator begin() const { return entries_.begin(); }
    [[nodiscard]] Storage::const_iterator end() const { return entries_.end(); }
    [[nodiscard]] const Storage& entries() const { return entries_; }

    // Writes the dictionary as a property list (XML unless asked otherwise) to a phone path;
    // atomically: a temporary file renamed over the target. False when the dictionary holds a
    // value a property list cannot, or the file cannot be written.
    bool writeToFile(foundation::StringArg phonePath, bool atomically) const;
    bool writeToFile(foundation::StringArg phonePath, bool atomically,
                     NSPropertyListFormat format) const;
    // The same as an XML property list to a file URL, always atomically, saying why it failed:
    // an NSError of NSCocoaErrorDomain (NSFileWriteOutOfSpaceError for a full disk, the errno
    // kept as its underlyingErrno) in `error` when given.
    bool writeToURL(const NSURL* url, Ref<NSError>* error) const;

    // The same keys with isEqual values, in any order.
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override;

protected:
    // Index of the key's entry, or npos.
    [[nodiscard]] std::size_t find(std::string_view key) const;
    void set(foundation::StringArg key, id value);
    void remove(std::string_view key);
    void clear() {
        index_.clear();
        indexed_ = false;
        entries_.clear();
    }

    Storage entries_;

private:
    static constexpr std::size_t kScanLimit = 12; // up to this many entries, lookups scan
    void buildIndex() const;
    mutable std::unordered_map<std::string_view, std::size_t> index_; // views into the keys
    mutable bool indexed_ = false;
};

class NSMutableDictionary : public NSDictionary {
    RT_DECLARE_CLASS(NSMutableDictionary)
public:
    NSMutableDictionary() = default;
    NSMutableDictionary(std::initializer_list<Pair> entries) : NSDictionary(entries) {}
    explicit NSMutableDictionary(Storage entries) : NSDictionary(std::move(entries)) {}
    NSMutableDictionary(const NSDictionary& other) : NSDictionary(other) {}
    NSMutableDictionary(const NSMutableDictionary& other) : NSDictionary(other) {}

    static Ref<NSMutableDictionary> dictionary() { return make<NSMutableDictionary>(); }
    static Ref<NSMutableDictionary> dictionaryWithDictionary(const NSDictionary* other);
    static Ref<NSMutableDictionary> dictionaryWithContentsOfFile(foundation::StringArg phonePath);

    // Replaces the value of an existing key in place, or appends the entry; null removes the key.
    void setObject(id value, foundation::StringArg key) { set(key, value); }
    void removeObjectForKey(foundation::StringArg key) { remove(key.view); }
    void removeAllObjects();
    void addEntriesFromDictionary(const NSDictionary* other);
};
