/*
 * Builds the lock screen's notification panels and supplies the runtime method that lays them out.
 * The label is found again among the cell's subviews, so no separate reference to it is kept.
 */
#include "device/springboard/NotificationCell.h"

#include "device/springboard/HostClasses.h"
#include "device/springboard/HostMethods.h"

namespace springboard {

namespace {
// Works from the cell's own bounds: a 300 by 60 cell gets a 276 by 48 label at (12, 6).
void layoutSubviews(id self, SEL) {
    auto* cell = static_cast<UIView*>(self);
    rt::send(Ref<UILabel>(notificationCellLabel(cell)), &UIView::setFrame,
             CGRectInset(cell->bounds(), 12, 6));
}
} // namespace

Ref<UIView> makeNotificationCell(const std::string& text) {
    Ref<UIView> cell = makeHostObjectAs<UIView>(kNotificationCellClass);
    // Cell and label start without a size; the label gets its frame when the cell is laid out.
    cell->initWithFrame(CGRectZero);
    cell->setBackgroundColor(UIColor::colorWithWhite(1, 0.25));
    cell->layer()->setCornerRadius(8);
    Ref<UILabel> label = make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::whiteColor());
    label->setNumberOfLines(2);
    label->setText(text);
    cell->addSubview(label);
    return cell;
}

UILabel* notificationCellLabel(UIView* cell) {
    if (!cell) return nullptr;
    for (const Ref<UIView>& sub : cell->subviews())
        if (auto* label = cast<UILabel>(sub.get())) return label;
    return nullptr;
}

void addNotificationCellMethods(Class cls) {
    addHostMethod(cls, "layoutSubviews", rt::imp(layoutSubviews), "v@:");
}

} // namespace springboard
