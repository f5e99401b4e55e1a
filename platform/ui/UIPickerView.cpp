/*
 * Shows one label per component over a centre band and lets touches change the selected rows. Row
 * counts are fetched from the data source on first need and cached in rows_; selected_ and labels_
 * run parallel to it, one entry per component. Most queries go through ensureLoaded, so replacing
 * the data source only marks the cache stale. Touches end in userSelectRow, which stores the row,
 * refreshes the labels and then tells the delegate, while selectRow changes the selection without
 * telling it.
 */
#include "platform/ui/UIPickerView.h"

#include "platform/ui/DelegateCall.h"
#include "platform/ui/UITouch.h"

#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cmath>

RT_DEFINE_CLASS(UIPickerView, UIView)

namespace {
constexpr const char* kWho = "UIPickerView";
// A finger that moves less than this is a tap.
constexpr double kTapSlop = 10;
} // namespace

UIPickerView::UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, 216)) {}

UIPickerView::UIPickerView(CGRect frame) : band_(make<UIView>()) {
    setOpaque(false);
    band_->setBackgroundColor(UIColor::colorWithWhite(1, 0.35).get());
    band_->setUserInteractionEnabled(false);
    // The band is added before any label, as labels are only made in load.
    addSubview(band_);
    setFrame(frame);
}

UIPickerView::~UIPickerView() = default;

void UIPickerView::setDataSource(id dataSource) {
    dataSource_ = dataSource;
    // Counts are not fetched here; the next query or layout does that. Selections are kept and
    // clamped to the new counts then.
    loaded_ = false;
    setNeedsLayout();
}

void UIPickerView::setDelegate(id delegate) {
    delegate_ = delegate;
    // Before the first load there are no labels to refresh, and load fetches the titles itself.
    if (loaded_) updateLabels();
}

void UIPickerView::ensureLoaded() {
    if (!loaded_) load();
}

std::int64_t UIPickerView::askRowCount(std::int64_t component) {
    static SEL s = rt::sel("pickerView:numberOfRowsInComponent:");
    Ref<NSObject> ds = dataSource_.lock();
    if (!ui::canSend(ds, s, "q@:@q", ui::Need::Required, kWho)) return 0;
    // A negative answer counts as no rows, so the cached counts are never below zero.
    return std::max<std::int64_t>(0, msgSend<std::int64_t>(ds, s, this, component));
}

void UIPickerView::load() {
    Ref<UIPickerView> keep(this);
    loaded_ = true; // set first: a data source that queries the picker sees what is known so far
    static SEL components = rt::sel("numberOfComponentsInPickerView:");
    Ref<NSObject> ds = dataSource_.lock();
    std::int64_t count = 0;
    if (ui::canSend(ds, components, "q@:@", ui::Need::Required, kWho))
        count = std::max<std::int64_t>(0, msgSend<std::int64_t>(ds, components, this));
    // Counts are gathered in a local list, so rows_ keeps its earlier contents while the data
    // source is being called.
    std::vector<std::int64_t> rows;
    for (std::int64_t c = 0; c < count; ++c)
        rows.push_back(askRowCount(c));
    rows_ = std::move(rows);
    // Components that remain keep their selection and new ones start at row 0. The clamp then fits
    // each to its count: row 7 of a component now 5 rows long becomes row 4, and an empty
    // component stores 0.
    selected_.resize(rows_.size(), 0);
    for (std::size_t c = 0; c < rows_.size(); ++c)
        selected_[c] = rows_[c] ? std::clamp<std::int64_t>(selected_[c], 0, rows_[c] - 1) : 0;
    // Existing labels are reused; only the surplus is removed or the shortfall made, so their
    // number matches rows_ before layout.
    while (labels_.size() > rows_.size()) {
        labels_.back()->removeFromSuperview();
        labels_.pop_back();
    }
    while (labels_.size() < rows_.size()) {
        Ref<UILabel> label = make<UILabel>();
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setFont(UIFont::systemFontOfSize(21).get());
        addSubview(label);
        labels_.push_back(label);
    }
    // Called directly so the labels have their frames at once. loaded_ is already true, so the
    // ensureLoaded inside it does not start a second load.
    nativeLayoutSubviews();
    updateLabels();
}

void UIPickerView::reloadAllComponents() {
    load();
}

void UIPickerView::reloadComponent(std::int64_t component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<std::int64_t>(rows_.size())) return;
    const auto c = static_cast<std::size_t>(component);
    rows_[c] = askRowCount(component);
    if (c < rows_.size())
        selected_[c] = rows_[c] ? std::clamp<std::int64_t>(selected_[c], 0, rows_[c] - 1) : 0;
    updateLabels();
}

std::int64_t UIPickerView::numberOfComponents() {
    ensureLoaded();
    return static_cast<std::int64_t>(rows_.size());
}

std::int64_t UIPickerView::numberOfRowsInComponent(std::int64_t component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<std::int64_t>(rows_.size())) return 0;
    return rows_[static_cast<std::size_t>(component)];
}

std::int64_t UIPickerView::selectedRowInComponent(std::int64_t component) {
    // Covers an empty component and an index out of range alike, since both count 0 rows. The call
    // also loads the picker, so selected_ is filled before it is indexed.
    if (numberOfRowsInComponent(component) == 0) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void UIPickerView::selectRow(std::int64_t row, std::int64_t component, bool) {
    const std::int64_t rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    // A row out of range goes to the nearest valid one: row 9 of 5 becomes 4, and -1 becomes 0.
    // The last argument has no effect.
    selected_[static_cast<std::size_t>(component)] = std::clamp<std::int64_t>(row, 0, rows - 1);
    updateLabels();
}

// Gives an empty string when the delegate cannot be asked or its answer is not an NSString, so a
// missing title shows as a blank label.
std::string UIPickerView::titleForRow(std::int64_t row, std::int64_t component) {
    static SEL s = rt::sel("pickerView:titleForRow:forComponent:");
    Ref<NSObject> d = delegate_.lock();
    if (!ui::canSend(d, s, "@@:@qq", ui::Need::Optional, kWho)) return {};
    Ref<NSObject> title = msgSend<Ref<NSObject>>(d, s, this, row, component);
    if (auto* text = dynamic_cast<NSString*>(title.get())) return text->string();
    return {};
}

bool UIPickerView::userSelectRow(std::int64_t row, std::int64_t component) {
    // Unlike selectRow, a row out of range is refused, not clamped, and the caller learns this
    // from the result.
    if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
    Ref<UIPickerView> keep(this);
    // Selection and labels are updated before the delegate is called, so a delegate that reads the
    // picker back sees the new row. Choosing the row already selected still sends the message.
    selected_[static_cast<std::size_t>(component)] = row;
    updateLabels();
    static SEL s = rt::sel("pickerView:didSelectRow:inComponent:");
    if (Ref<NSObject> d = delegate_.lock(); ui::canSend(d, s, "v@:@qq", ui::Need::Optional, kWho))
        msgSend(d, s, this, row, component);
    return true;
}

void UIPickerView::updateLabels() {
    for (std::size_t c = 0; c < labels_.size() && c < rows_.size(); ++c)
        labels_[c]->setText(rows_[c] ? titleForRow(selected_[c], static_cast<std::int64_t>(c))
                                     : std::string());
}

void UIPickerView::nativeLayoutSubviews() {
    ensureLoaded();
    const CGSize s = bounds().size;
    const double middle = (s.height - kRowHeight) / 2;
    // Band and labels share the same top and height, which centres them vertically.
    band_->setFrame(CGRectMake(0, middle, s.width, kRowHeight));
    // The width is split evenly: 320 points with two components gives columns 160 wide at x 0 and
    // 160. With no labels the division is skipped.
    const double column = labels_.empty() ? 0 : s.width / static_cast<double>(labels_.size());
    for (std::size_t c = 0; c < labels_.size(); ++c)
        labels_[c]->setFrame(
            CGRectMake(column * static_cast<double>(c), middle, column, kRowHeight));
}

void UIPickerView::touchesBegan(UITouch* touch, UIEvent*) {
    // Kept in the picker's own coordinates, the same as the end point it is compared with in
    // touchesEnded.
    touchStart_ = touch->locationInView(this);
}

void UIPickerView::touchesEnded(UITouch* touch, UIEvent*) {
    const std::int64_t components = numberOfComponents();
    // Both values are used in divisions below, so neither may be zero.
    if (components == 0 || bounds().size.width <= 0) return;
    const CGPoint end = touch->locationInView(this);
    const double column = bounds().size.width / static_cast<double>(components);
    // The column is where the finger went down, even if it drifted sideways. In a picker 320 wide
    // with two columns, x 200 gives floor(200 / 160) = 1; the clamp keeps x 320, which gives 2, in
    // column 1.
    const auto component = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::floor(touchStart_.x / column)), 0, components - 1);
    const double dy = end.y - touchStart_.y;
    std::int64_t step = 0;
    if (std::fabs(dy) > kTapSlop) {
        // Rounds to whole rows: a drag up of 1.6 row heights gives dy / kRowHeight = -1.6, rounded
        // to -2, so the step is 2 rows later. Under half a row rounds to 0 and changes nothing.
        step = -static_cast<std::int64_t>(std::lround(dy / kRowHeight)); // dragging up: later rows
    } else {
        // A tap steps one row by where it ends: above the band to the previous row, below it to
        // the next, and inside it step stays 0.
        const double middle = bounds().size.height / 2;
        if (end.y < middle - kRowHeight / 2) step = -1;
        if (end.y > middle + kRowHeight / 2) step = 1;
    }
    if (step == 0) return;
    const std::int64_t rows = numberOfRowsInComponent(component);
    const std::int64_t row =
        std::clamp<std::int64_t>(selectedRowInComponent(component) + step, 0, rows - 1);
    userSelectRow(row, component);
}
