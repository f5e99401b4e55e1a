// An index path of a table: a row within a section, as the phone's table index paths are.
//
// Immutable; two index paths are equal when their section and row are. `compare` orders by
// section, then by row, which is the order of the rows on screen.
#pragma once

#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <string>

class NSIndexPath : public NSObject {
    RT_DECLARE_CLASS(NSIndexPath)
public:
    NSIndexPath() = default; // row 0 of section 0
    NSIndexPath(NSInteger row, NSInteger section) : row_(row), section_(section) {}

    // indexPathForRow:inSection:
    static Ref<NSIndexPath> indexPathForRow(NSInteger row, NSInteger section);

    [[nodiscard]] NSInteger row() const { return row_; }
    [[nodiscard]] NSInteger section() const { return section_; }

    [[nodiscard]] NSComparisonResult compare(const NSIndexPath* other) const;
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    // "<NSIndexPath: 0x...> {length = 2, path = 0 - 3}": section, then row.
    [[nodiscard]] std::string description() const override;

private:
    NSInteger row_ = 0;
    NSInteger section_ = 0;
};
