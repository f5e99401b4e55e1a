/*
 * Builds a cell's view tree once, in the default constructor that the other one delegates to.
 * Selection style, selected and highlighted are separate fields; each setter stores its value and
 * has one function recompute the grey background's visibility from all three, so the order of the
 * calls does not matter. Frames are derived from the cell's bounds in the layout method.
 */
#include "platform/ui/UITableViewCell.h"

#include <algorithm>

RT_DEFINE_CLASS(UITableViewCell, UIView)

namespace {
constexpr double kTitleInset = 15;
} // namespace

UITableViewCell::UITableViewCell()
    : selectedBackground_(make<UIView>()), contentView_(make<UIView>()),
      textLabel_(make<UILabel>()) {
    setBackgroundColor(UIColor::whiteColor().get());
    selectedBackground_->setBackgroundColor(UIColor::colorWithWhite(0.85, 1).get());
    selectedBackground_->setHidden(true);
    selectedBackground_->setUserInteractionEnabled(false);
    contentView_->setOpaque(false);
    // Added before the content view so that it lies behind the title.
    addSubview(selectedBackground_);
    addSubview(contentView_);
    contentView_->addSubview(textLabel_);
    setFrame(CGRectMake(0, 0, 320, 44));
    // Called directly so the subviews have frames before any layout pass.
    nativeLayoutSubviews();
}

UITableViewCell::UITableViewCell(std::int64_t style, foundation::StringArg reuseIdentifier)
    : UITableViewCell() {
    initWithStyle(style, reuseIdentifier);
}

UITableViewCell::~UITableViewCell() = default;

UITableViewCell* UITableViewCell::initWithStyle(std::int64_t style,
                                                foundation::StringArg reuseIdentifier) {
    style_ = style;
    reuseIdentifier_ = std::string(reuseIdentifier.view);
    return this;
}

void UITableViewCell::setSelectionStyle(std::int64_t style) {
    selectionStyle_ = style;
    updateSelectionLook();
}

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectionLook();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateSelectionLook();
}

void UITableViewCell::updateSelectionLook() {
    const bool shows = selectionStyle_ != UITableViewCellSelectionStyleNone;
    // Either flag is enough: a selected row whose highlight ends stays grey.
    selectedBackground_->setHidden(!(shows && (selected_ || highlighted_)));
}

void UITableViewCell::nativeLayoutSubviews() {
    const CGRect b = CGRectMake(0, 0, bounds().size.width, bounds().size.height);
    selectedBackground_->setFrame(b);
    contentView_->setFrame(b);
    // A 320-point cell gives a 290-point title; below 30 points the width stops at 0 instead of
    // going negative.
    textLabel_->setFrame(
        CGRectMake(kTitleInset, 0, std::max(0.0, b.size.width - 2 * kTitleInset), b.size.height));
}

std::string UITableViewCell::descriptionDetails() const {
    return "; text = '" + textLabel_->text() + "'";
}
