// Buttons: a control with a title per state, shown by its title label.
//
// Titles, attributed titles and title colours are kept per control state; the one in force is
// the current state's, else the normal state's, and an attributed title wins over a plain one.
// `titleLabel()` is a label subview that always shows the title in force (its `text` is what code
// that inspects the button reads); it fills the button's bounds from the next layout on.
#pragma once

#include "platform/ui/UIAttributedText.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"

#include <map>
#include <string>

enum UIButtonType : std::int64_t {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
};

class UIButton : public UIControl {
    RT_DECLARE_CLASS(UIButton)
public:
    UIButton() : UIButton(UIButtonTypeCustom) {}
    explicit UIButton(UIButtonType type);
    explicit UIButton(CGRect frame); // a custom button

    // Types other than 0 and 1 make a system button, as the phone's later types do.
    static Ref<UIButton> buttonWithType(std::int64_t type);
    [[nodiscard]] UIButtonType buttonType() const { return type_; }

    void setTitle(foundation::StringArg title, std::uint64_t state);
    // The title for the state, else the normal state's; empty when there is none.
    [[nodiscard]] std::string titleForState(std::uint64_t state) const;
    void setAttributedTitle(UIAttributedText* title, std::uint64_t state);
    [[nodiscard]] UIAttributedText* attributedTitleForState(std::uint64_t state) const;
    void setTitleColor(UIColor* color, std::uint64_t state);
    [[nodiscard]] UIColor* titleColorForState(std::uint64_t state) const;
    // The text shown now.
    [[nodiscard]] std::string currentTitle() const;

    [[nodiscard]] UILabel* titleLabel() const { return titleLabel_.get(); }
    [[nodiscard]] bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouch_ = shows; }

protected:
    void stateDidChange() override { updateTitleLabel(); }
    void nativeLayoutSubviews() override;

private:
    void updateTitleLabel();
    template <class Map>
    static auto lookup(const Map& map, std::uint64_t state) -> decltype(&map.begin()->second);

    UIButtonType type_ = UIButtonTypeCustom;
    std::map<std::uint64_t, std::string> titles_;
    std::map<std::uint64_t, Ref<UIAttributedText>> attributedTitles_;
    std::map<std::uint64_t, Ref<UIColor>> titleColors_;
    Ref<UILabel> titleLabel_;
    bool showsTouch_ = false;
};
