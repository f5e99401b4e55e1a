/*
 * Implements the ordering, equality and printed form of a table's section and row pair, all
 * reading the same two fixed fields.
 */
#include "platform/ui/NSIndexPath.h"

#include <sstream>

RT_DEFINE_CLASS(NSIndexPath, NSObject)

Ref<NSIndexPath> NSIndexPath::indexPathForRow(NSInteger row, NSInteger section) {
    return make<NSIndexPath>(row, section);
}

NSComparisonResult NSIndexPath::compare(const NSIndexPath* other) const {
    // Any index path sorts after a null one.
    if (!other) return NSOrderedDescending;
    if (section_ != other->section_)
        return section_ < other->section_ ? NSOrderedAscending : NSOrderedDescending;
    if (row_ != other->row_) return row_ < other->row_ ? NSOrderedAscending : NSOrderedDescending;
    return NSOrderedSame;
}

bool NSIndexPath::isEqual(const NSObject* other) const {
    // The cast yields null for a null argument or an object of another class, so both compare
    // unequal.
    const auto* path = dynamic_cast<const NSIndexPath*>(other);
    return path && path->row_ == row_ && path->section_ == section_;
}

std::string NSIndexPath::description() const {
    std::ostringstream os;
    os << "<NSIndexPath: " << static_cast<const void*>(this) << "> {length = 2, path = " << section_
       << " - " << row_ << "}";
    return os.str();
}
