// A one-line text field: the text, a placeholder shown while it is empty, the font, colour and
// alignment of the text, and the keyboard settings the phone keeps (stored only: the simulated
// device has no on-screen keyboard).
//
// The device types into the field that is editing: `insertText` adds at the end, `deleteBackward`
// removes the last character (a whole UTF-8 sequence), and both send editing-changed to the
// field's targets, as typing does on the phone. Setting the text from code sends nothing. One field
// of the process edits at a time (`editingField()`); a tap on a field, or an alert that shows one,
// makes it the editing field.
//
// The field draws itself with a label subview: the text (bullets when the entry is secure), or the
// placeholder in grey while the text is empty; while it edits, a caret view stands after the text
// (measured with UIFont::widthOfText), steady rather than blinking, so that every frame of one
// moment is the same.
#pragma once

#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"

#include <cstdint>
#include <string>

// The editing events of text fields, beside the touch events of UIControl.h.
inline constexpr std::uint64_t UIControlEventEditingDidBegin = 1 << 16;
inline constexpr std::uint64_t UIControlEventEditingChanged = 1 << 17;
inline constexpr std::uint64_t UIControlEventEditingDidEnd = 1 << 18;
inline constexpr std::uint64_t UIControlEventEditingDidEndOnExit = 1 << 19;

enum UITextBorderStyle : std::int64_t {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};

class UITextField : public UIControl {
    RT_DECLARE_CLASS(UITextField)
public:
    UITextField();
    explicit UITextField(CGRect frame);
    ~UITextField() override;

    // By value, as the phone hands out its text, so that rt::send on a null field is safe.
    [[nodiscard]] std::string text() const { return text_; }
    void setText(foundation::StringArg text);
    [[nodiscard]] std::string placeholder() const { return placeholder_; }
    void setPlaceholder(foundation::StringArg placeholder);
    // Never null: the system font of size 17 and black unless set; null restores the default.
    [[nodiscard]] UIFont* font() const { return label_->font(); }
    void setFont(UIFont* font);
    [[nodiscard]] UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);
    [[nodiscard]] NSTextAlignment textAlignment() const { return label_->textAlignment(); }
    void setTextAlignment(std::int64_t alignment) { label_->setTextAlignment(alignment); }
    [[nodiscard]] bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    [[nodiscard]] std::int64_t borderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int64_t style) { borderStyle_ = style; }

    // Keyboard settings, kept as set.
    [[nodiscard]] std::int64_t keyboardType() const { return keyboardType_; }
    void setKeyboardType(std::int64_t type) { keyboardType_ = type; }
    [[nodiscard]] std::int64_t returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(std::int64_t type) { returnKeyType_ = type; }
    [[nodiscard]] std::int64_t autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(std::int64_t type) { autocapitalization_ = type; }
    [[nodiscard]] std::int64_t autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(std::int64_t type) { autocorrection_ = type; }
    [[nodiscard]] std::int64_t clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(std::int64_t mode) { clearButtonMode_ = mode; }

    // Editing: the field the keyboard types into. Becoming the editing field sends
    // editing-did-begin, and the field that edited before it gets editing-did-end.
    [[nodiscard]] bool isEditing() const { return editingField() == this; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    [[nodiscard]] bool isFirstResponder() const { return isEditing(); }
    static UITextField* editingField();

    // ---- The device's keyboard ----
    void insertText(foundation::StringArg text);
    void deleteBackward();

    void touchesEnded(UITouch* touch, UIEvent* event) override;

protected:
    void nativeLayoutSubviews() override;
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    void updateLabel();

    Ref<UILabel> label_;
    Ref<UIView> caret_;
    std::string text_;
    std::string placeholder_;
    Ref<UIColor> textColor_ = UIColor::blackColor();
    bool secure_ = false;
    std::int64_t borderStyle_ = UITextBorderStyleNone;
    std::int64_t keyboardType_ = 0;
    std::int64_t returnKeyType_ = 0;
    std::int64_t autocapitalization_ = 0;
    std::int64_t autocorrection_ = 0;
    std::int64_t clearButtonMode_ = 0;
};
