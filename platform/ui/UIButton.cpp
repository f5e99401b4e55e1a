/*
 * Keeps titles, attributed titles and colours in maps keyed by control state and shows the ones in
 * force through a single label. The title and colour setters, like the state changes UIControl
 * reports through stateDidChange(), end in updateTitleLabel(), which reads state() and looks in
 * each map. Layout only fits the label to the bounds again.
 */
#include "platform/ui/UIButton.h"

RT_DEFINE_CLASS(UIButton, UIControl)

namespace {
// The phone's default tint for a system button's title, and the custom button's white.
Ref<UIColor> defaultTitleColor(UIButtonType type) {
    return type == UIButtonTypeSystem ? UIColor::colorWithRed(0, 122.0 / 255, 1, 1)
                                      : UIColor::whiteColor();
}
} // namespace

UIButton::UIButton(UIButtonType type) : type_(type), titleLabel_(make<UILabel>()) {
    setOpaque(false);
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    addSubview(titleLabel_);
    updateTitleLabel();
}

// The delegated constructor has made the label before the frame is set.
UIButton::UIButton(CGRect frame) : UIButton(UIButtonTypeCustom) {
    setFrame(frame);
}

Ref<UIButton> UIButton::buttonWithType(std::int64_t type) {
    return make<UIButton>(type == UIButtonTypeCustom ? UIButtonTypeCustom : UIButtonTypeSystem);
}

template <class Map>
auto UIButton::lookup(const Map& map, std::uint64_t state) -> decltype(&map.begin()->second) {
    // The whole bit mask must match. A button both highlighted and selected has state 5, which
    // finds neither an entry for 1 nor one for 4 and falls back to the normal entry at 0.
    if (auto it = map.find(state); it != map.end()) return &it->second;
    if (auto it = map.find(UIControlStateNormal); it != map.end()) return &it->second;
    return nullptr;
}

void UIButton::setTitle(foundation::StringArg title, std::uint64_t state) {
    // An empty title is still an entry, so it hides the normal title for that state.
    titles_[state] = std::string(title.view);
    updateTitleLabel();
}

std::string UIButton::titleForState(std::uint64_t state) const {
    const std::string* t = lookup(titles_, state);
    return t ? *t : std::string();
}

void UIButton::setAttributedTitle(UIAttributedText* title, std::uint64_t state) {
    // Null erases the entry rather than storing it, since a stored null would be found by lookup()
    // and block the fallback to the normal state.
    if (title)
        attributedTitles_[state] = title;
    else
        attributedTitles_.erase(state);
    updateTitleLabel();
}

UIAttributedText* UIButton::attributedTitleForState(std::uint64_t state) const {
    const Ref<UIAttributedText>* t = lookup(attributedTitles_, state);
    return t ? t->get() : nullptr;
}

void UIButton::setTitleColor(UIColor* color, std::uint64_t state) {
    if (color)
        titleColors_[state] = color;
    else
        titleColors_.erase(state);
    updateTitleLabel();
}

UIColor* UIButton::titleColorForState(std::uint64_t state) const {
    const Ref<UIColor>* c = lookup(titleColors_, state);
    return c ? c->get() : nullptr;
}

std::string UIButton::currentTitle() const {
    // The attributed lookup, fallback included, runs before the plain one. An attributed title for
    // the normal state therefore wins over a plain title set for the highlighted state itself.
    if (UIAttributedText* a = attributedTitleForState(state())) return a->string();
    return titleForState(state());
}

void UIButton::updateTitleLabel() {
    if (!titleLabel_) return;
    const std::uint64_t s = state();
    UIColor* color = titleColorForState(s);
    // The default colour depends on the button type and applies only when neither this state nor
    // the normal one has a colour.
    titleLabel_->setTextColor(color ? Ref<UIColor>(color) : defaultTitleColor(type_));
    if (UIAttributedText* a = attributedTitleForState(s))
        titleLabel_->setAttributedText(a);
    else
        titleLabel_->setText(titleForState(s));
    titleLabel_->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
}

void UIButton::nativeLayoutSubviews() {
    titleLabel_->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
}
