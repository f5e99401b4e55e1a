/*
 * Both list classes keep their elements in one vector of strong references, which the mutable
 * class edits in place. The constructor and the methods that add or replace elements refuse null,
 * so searching, comparing and describing can call into an element without testing it. Arguments
 * are checked before the vector is touched, so a call that raises leaves the list as it was.
 */
#include "platform/foundation/NSArray.h"

#include <algorithm>

RT_DEFINE_CLASS(NSArray, NSObject)
RT_DEFINE_CLASS(NSMutableArray, NSArray)

namespace {
// The name shown in range messages follows the runtime type, so a mutable list is reported
// differently even when the check runs in a base class method.
std::string className(const NSObject* o) {
    return dynamic_cast<const NSMutableArray*>(o) ? "__NSArrayM" : "__NSArrayI";
}

// Indents every line after the first by four spaces, for nested descriptions.
std::string indented(const std::string& text) {
    // The first line is left alone because the caller indents it. In a nested list holding x, the
    // line with x goes from four spaces to eight and the closing bracket from none to four.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}
} // namespace

NSArray::NSArray(Storage objects) : objects_(std::move(objects)) {
    for (const auto& o : objects_)
        requireObject(o.get(), "initWithObjects:");
}

Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<Ref<NSObject>> objects) {
    return make<NSArray>(Storage(objects));
}

// Building from the source's base part gives an immutable snapshot even of a mutable list: later
// additions to the source do not show up here.
Ref<NSArray> NSArray::arrayWithArray(const NSArray* other) {
    return other ? make<NSArray>(*other) : make<NSArray>();
}

void NSArray::requireObject(const NSObject* object, const char* method) {
    if (!object)
        throw NSInvalidArgumentException(std::string("*** -[NSArray ") + method +
                                         "]: object cannot be nil");
}

void NSArray::requireIndex(NSUInteger index, NSUInteger limit, const char* method) const {
    // The limit is exclusive and may differ from the count, while the message reports the real
    // bounds. With 3 elements, insertion passes limit 4: index 3 is accepted, and index 4 raises
    // with "beyond bounds [0 .. 2]".
    if (index < limit) return;
    std::string bounds = objects_.empty()
                             ? "for empty array"
                             : "beyond bounds [0 .. " + std::to_string(objects_.size() - 1) + "]";
    throw NSRangeException("*** -[" + className(this) + " " + method + "]: index " +
                           std::to_string(index) + " " + bounds);
}

id NSArray::objectAtIndex(NSUInteger index) const {
    requireIndex(index, objects_.size(), "objectAtIndex:");
    return objects_[index].get();
}

NSUInteger NSArray::indexOfObject(const NSObject* object) const {
    if (!object) return NSNotFound;
    // The pointer test comes first, so an element finds itself without a call to isEqual. The
    // first match wins when several elements are equal.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].get() == object || objects_[i]->isEqual(object)) return i;
    return NSNotFound;
}

NSUInteger NSArray::indexOfObjectIdenticalTo(const NSObject* object) const {
    // Null needs no test of its own: no element is null, so the loop finds nothing.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].get() == object) return i;
    return NSNotFound;
}

bool NSArray::isEqual(const NSObject* other) const {
    if (other == this) return true;
    // Casting to the base class lets a mutable and an immutable list with equal elements compare
    // equal.
    auto* a = dynamic_cast<const NSArray*>(other);
    if (!a || a->objects_.size() != objects_.size()) return false;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i]->isEqual(a->objects_[i].get())) return false;
    return true;
}

std::string NSArray::description() const {
    if (objects_.empty()) return "(\n)";
    std::string out = "(\n";
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        out += "    " + indented(objects_[i]->description());
        out += i + 1 < objects_.size() ? ",\n" : "\n";
    }
    return out + ")";
}

Ref<NSMutableArray> NSMutableArray::arrayWithObjects(std::initializer_list<Ref<NSObject>> objects) {
    return make<NSMutableArray>(Storage(objects));
}

Ref<NSMutableArray> NSMutableArray::arrayWithArray(const NSArray* other) {
    return other ? make<NSMutableArray>(*other) : make<NSMutableArray>();
}

void NSMutableArray::addObject(id object) {
    requireObject(object, "addObject:");
    objects_.emplace_back(object);
}

void NSMutableArray::insertObject(id object, NSUInteger index) {
    requireObject(object, "insertObject:atIndex:");
    // One more than the count is allowed, so that inserting at the count appends.
    requireIndex(index, objects_.size() + 1, "insertObject:atIndex:");
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(index), Ref<NSObject>(object));
}

void NSMutableArray::replaceObjectAtIndex(NSUInteger index, id object) {
    requireObject(object, "replaceObjectAtIndex:withObject:");
    requireIndex(index, objects_.size(), "replaceObjectAtIndex:withObject:");
    objects_[index] = object;
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    requireIndex(index, objects_.size(), "removeObjectAtIndex:");
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSMutableArray::removeLastObject() {
    if (!objects_.empty()) objects_.pop_back();
}

void NSMutableArray::removeObject(const NSObject* object) {
    if (!object) return;
    // The object may be held only by this array: compare against a retained copy.
    Ref<NSObject> keep(const_cast<NSObject*>(object));
    std::erase_if(objects_, [&](const Ref<NSObject>& o) {
        return o.get() == keep.get() || o->isEqual(keep.get());
    });
}
