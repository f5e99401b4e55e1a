// Fonts: a face name and a point size. The system faces are "Helvetica" and "Helvetica-Bold",
// names the renderer can hand to Cairo as they are.
#pragma once

#include "platform/runtime/Object.h"

#include <functional>
#include <string>
#include <string_view>

class UIFont : public NSObject {
    RT_DECLARE_CLASS(UIFont)
public:
    UIFont() = default; // the system font at the default size
    UIFont(std::string name, double pointSize);

    static Ref<UIFont> systemFontOfSize(double size);
    static Ref<UIFont> boldSystemFontOfSize(double size);
    // Any non-empty face name is accepted (the renderer falls back for faces it lacks); an empty
    // name or a size that is negative or not a number gives null, as the phone gives nil.
    static Ref<UIFont> fontWithName(const std::string& name, double size);
    static double systemFontSize() { return 17; }

    [[nodiscard]] const std::string& fontName() const { return name_; }
    [[nodiscard]] double pointSize() const { return size_; }
    [[nodiscard]] bool isBold() const;
    [[nodiscard]] Ref<UIFont> fontWithSize(double size) const;

    // How far a line of the text advances in this font, in points: measured by the text measurer
    // the device installs (its renderer's, so that what is measured is what is drawn), or
    // estimated at 0.55 of the size a character without one.
    [[nodiscard]] double widthOfText(std::string_view text) const;
    using TextMeasurer = std::function<double(std::string_view text, double size, bool bold)>;
    static void setTextMeasurer(TextMeasurer measurer);

    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override;

    static constexpr const char* kSystemFontName = "Helvetica";
    static constexpr const char* kBoldSystemFontName = "Helvetica-Bold";

private:
    std::string name_ = kSystemFontName;
    double size_ = 17;
};
