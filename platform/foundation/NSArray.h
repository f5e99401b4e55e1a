// NSArray and NSMutableArray: ordered lists of objects, holding them strongly.
//
// As on the phone, elements are never null, an index outside the list raises NSRangeException
// (Types.h) and adding null raises NSInvalidArgumentException. Searching (indexOfObject,
// containsObject, removeObject) compares with isEqual. Range-for visits the elements in order as
// `const Ref<NSObject>&`; a loop must not change the array it walks.
#pragma once

#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <initializer_list>
#include <string>
#include <vector>

class NSArray : public NSObject {
    RT_DECLARE_CLASS(NSArray)
public:
    using Storage = std::vector<Ref<NSObject>>;

    NSArray() = default;
    explicit NSArray(Storage objects);
    NSArray(std::initializer_list<Ref<NSObject>> objects) : NSArray(Storage(objects)) {}
    // A new array with the same elements (the elements themselves are shared).
    NSArray(const NSArray& other) : NSObject(), objects_(other.objects_) {}

    static Ref<NSArray> array() { return make<NSArray>(); }
    static Ref<NSArray> arrayWithObjects(std::initializer_list<Ref<NSObject>> objects);
    static Ref<NSArray> arrayWithArray(const NSArray* other);

    [[nodiscard]] NSUInteger count() const { return objects_.size(); }
    // Borrowed: valid while the array holds it.
    [[nodiscard]] id objectAtIndex(NSUInteger index) const;
    [[nodiscard]] id operator[](NSUInteger index) const { return objectAtIndex(index); }
    [[nodiscard]] id firstObject() const {
        return objects_.empty() ? nullptr : objects_.front().get();
    }
    [[nodiscard]] id lastObject() const {
        return objects_.empty() ? nullptr : objects_.back().get();
    }
    [[nodiscard]] NSUInteger indexOfObject(const NSObject* object) const;
    [[nodiscard]] NSUInteger indexOfObjectIdenticalTo(const NSObject* object) const;
    [[nodiscard]] bool containsObject(const NSObject* object) const {
        return indexOfObject(object) != NSNotFound;
    }

    [[nodiscard]] Storage::const_iterator begin() const { return objects_.begin(); }
    [[nodiscard]] Storage::const_iterator end() const { return objects_.end(); }
    [[nodiscard]] const Storage& objects() const { return objects_; }

    // Same count and pairwise isEqual elements.
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override;

protected:
    static void requireObject(const NSObject* object, const char* method);
    void requireIndex(NSUInteger index, NSUInteger limit, const char* method) const;
    Storage objects_;
};

class NSMutableArray : public NSArray {
    RT_DECLARE_CLASS(NSMutableArray)
public:
    using NSArray::NSArray;
    NSMutableArray() = default;
    NSMutableArray(const NSArray& other) : NSArray(other) {}

    static Ref<NSMutableArray> array() { return make<NSMutableArray>(); }
    static Ref<NSMutableArray> arrayWithObjects(std::initializer_list<Ref<NSObject>> objects);
    static Ref<NSMutableArray> arrayWithArray(const NSArray* other);

    void addObject(id object);
    void insertObject(id object, NSUInteger index); // index may equal count
    void replaceObjectAtIndex(NSUInteger index, id object);
    void removeObjectAtIndex(NSUInteger index);
    void removeLastObject(); // nothing when empty
    // Removes every element equal to `object`.
    void removeObject(const NSObject* object);
    void removeAllObjects() { objects_.clear(); }
};
