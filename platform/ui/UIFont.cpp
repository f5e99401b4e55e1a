/*
 * Builds fonts from a face name and size, and measures text with them. The other factories go
 * through fontWithName, so its checks hold for them too. Measuring uses one process-wide measurer
 * if it is set, else an estimate from the character count.
 */
#include "platform/ui/UIFont.h"

#include <cmath>
#include <sstream>

RT_DEFINE_CLASS(UIFont, NSObject)

UIFont::UIFont(std::string name, double pointSize) : name_(std::move(name)), size_(pointSize) {}

Ref<UIFont> UIFont::systemFontOfSize(double size) {
    return fontWithName(kSystemFontName, size);
}

Ref<UIFont> UIFont::boldSystemFontOfSize(double size) {
    return fontWithName(kBoldSystemFontName, size);
}

Ref<UIFont> UIFont::fontWithName(const std::string& name, double size) {
    if (name.empty() || std::isnan(size) || size < 0) return nullptr;
    return make<UIFont>(name, size);
}

// Judged from the face name alone: "Helvetica-Bold" is bold, while a lower-case "bold" does not
// count.
bool UIFont::isBold() const {
    return name_.find("Bold") != std::string::npos;
}

Ref<UIFont> UIFont::fontWithSize(double size) const {
    return fontWithName(name_, size);
}

bool UIFont::isEqual(const NSObject* other) const {
    const auto* f = dynamic_cast<const UIFont*>(other);
    return f && f->name_ == name_ && f->size_ == size_;
}

std::string UIFont::description() const {
    std::ostringstream os;
    os << "<UIFont: font-family: \"" << name_ << "\"; font-size: " << size_ << "pt>";
    return os.str();
}

namespace {
UIFont::TextMeasurer& measurerSlot() {
    static auto* slot = new UIFont::TextMeasurer; // for the life of the process
    return *slot;
}
} // namespace

void UIFont::setTextMeasurer(TextMeasurer measurer) {
    measurerSlot() = std::move(measurer);
}

double UIFont::widthOfText(std::string_view text) const {
    if (const TextMeasurer& measure = measurerSlot()) return measure(text, size_, isBold());
    std::size_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "né" is three bytes but
    // two characters, so at size 20 it is 0.55 * 20 * 2 = 22 points wide.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return 0.55 * size_ * double(characters);
}
