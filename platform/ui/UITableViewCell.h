// A row of a table: a view with a content view that fills it and a title label inside the content
// view, laid out as the phone's default cell style lays it out (15 points in from each side, the
// full height of the content view).
//
// A cell is selected and highlighted by its table. Its selection style decides whether that shows:
// with style none (0) nothing changes on screen; with the others a grey selected-background view
// appears behind the content view. The cell's own background is white unless set.
#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <cstdint>
#include <string>

enum UITableViewCellStyle : std::int64_t {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle : std::int64_t {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

enum UITableViewCellEditingStyle : std::int64_t {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

class UITableViewCell : public UIView {
    RT_DECLARE_CLASS(UITableViewCell)
public:
    UITableViewCell(); // the default style, no reuse identifier
    // initWithStyle:reuseIdentifier:
    UITableViewCell(std::int64_t style, foundation::StringArg reuseIdentifier);
    ~UITableViewCell() override;

    // The same for a cell made by class_createInstance; answers the cell itself.
    UITableViewCell* initWithStyle(std::int64_t style, foundation::StringArg reuseIdentifier);

    [[nodiscard]] std::int64_t style() const { return style_; }
    [[nodiscard]] std::string reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] UIView* contentView() const { return contentView_.get(); }
    [[nodiscard]] UILabel* textLabel() const { return textLabel_.get(); }

    [[nodiscard]] std::int64_t selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(std::int64_t style);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);

protected:
    void nativeLayoutSubviews() override;
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    void updateSelectionLook();

    std::int64_t style_ = UITableViewCellStyleDefault;
    std::string reuseIdentifier_;
    Ref<UIView> selectedBackground_;
    Ref<UIView> contentView_;
    Ref<UILabel> textLabel_;
    std::int64_t selectionStyle_ = UITableViewCellSelectionStyleDefault;
    bool selected_ = false;
    bool highlighted_ = false;
};
