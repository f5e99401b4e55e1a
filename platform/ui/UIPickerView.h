// A picker: one or more spinning wheels (components), each a column of titled rows with one row
// selected.
//
// The data source and the delegate are weak and are asked through the runtime with the phone's
// selectors and encodings: `numberOfComponentsInPickerView:` ("q@:@") and
// `pickerView:numberOfRowsInComponent:` ("q@:@q") of the data source, and
// `pickerView:titleForRow:forComponent:` ("@@:@qq", an NSString or null) and
// `pickerView:didSelectRow:inComponent:` ("v@:@qq") of the delegate, each only when it is
// implemented. The counts are asked when the picker is first used (laid out or queried) and again
// at `reloadAllComponents`; selections are kept within the rows there are (row 0 at first).
//
// `selectRow` is the code's own selection: clamped to the rows, and the delegate is not told, as
// on the phone. The device turns a wheel with `userSelectRow`, which selects and then sends
// didSelect; a touch dragged up or down a column turns that wheel by a row per 36 points, and a tap
// above or below the middle band moves it by one row.
//
// The picker draws the selected row of each component as a centred label in its column, over a
// light band across the middle.
#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <string>
#include <vector>

class UIPickerView : public UIView {
    RT_DECLARE_CLASS(UIPickerView)
public:
    UIPickerView(); // 320 × 216, as on the phone
    explicit UIPickerView(CGRect frame);
    ~UIPickerView() override;

    [[nodiscard]] id dataSource() const { return dataSource_.get(); }
    void setDataSource(id dataSource);
    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate);
    [[nodiscard]] bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool shows) { showsIndicator_ = shows; }

    void reloadAllComponents();
    void reloadComponent(std::int64_t component);

    std::int64_t numberOfComponents();
    // 0 for a component that does not exist.
    std::int64_t numberOfRowsInComponent(std::int64_t component);
    // -1 for a component that does not exist or has no rows.
    std::int64_t selectedRowInComponent(std::int64_t component);
    void selectRow(std::int64_t row, std::int64_t component, bool animated);

    // The delegate's title for a row, asked afresh; empty when it gives none.
    std::string titleForRow(std::int64_t row, std::int64_t component);

    // ---- The device ----
    // The user turning wheel `component` to `row`: false, with nothing done, for a row or
    // component that does not exist.
    bool userSelectRow(std::int64_t row, std::int64_t component);
    // The labels showing the selected rows, one per component (for the renderer and tests).
    [[nodiscard]] std::vector<Ref<UILabel>> selectionLabels() const { return labels_; }

    void touchesBegan(UITouch* touch, UIEvent* event) override;
    void touchesEnded(UITouch* touch, UIEvent* event) override;

    static constexpr double kRowHeight = 36;

protected:
    void nativeLayoutSubviews() override;

private:
    void ensureLoaded();
    void load();
    void updateLabels();
    std::int64_t askRowCount(std::int64_t component);

    Weak<NSObject> dataSource_;
    Weak<NSObject> delegate_;
    bool loaded_ = false;
    bool showsIndicator_ = false;
    std::vector<std::int64_t> rows_;
    std::vector<std::int64_t> selected_;
    std::vector<Ref<UILabel>> labels_;
    Ref<UIView> band_;
    CGPoint touchStart_; // in the picker's coordinates
};
