#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

RT_DEFINE_CLASS(UILabel, UIView)

UILabel::UILabel() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

UILabel::UILabel(CGRect frame) : UILabel() {
    setFrame(frame);
}

void UILabel::setText(foundation::StringArg text) {
    attributed_ = nullptr;
    text_ = std::string(text.view);
}

void UILabel::setFont(UIFont* font) {
    font_ = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(17);
}

void UILabel::setTextColor(UIColor* color) {
    textColor_ = color ? Ref<UIColor>(color) : UIColor::blackColor();
}

void UILabel::setTextAlignment(std::int64_t alignment) {
    // The value comes in as a plain integer, so the range check must precede the cast to the enum.
    if (alignment >= NSTextAlignmentLeft && alignment <= NSTextAlignmentRight)
        alignment_ = static_cast<NSTextAlignment>(alignment);
}

void UILabel::setAttributedText(UIAttributedText* text) {
    attributed_ = text;
    text_ = text ? text->string() : std::string();
    if (!text) return;
    // Font and colour are copied into the label's own fields, so they stay after the attributed
    // text is replaced or cleared.
    if (text->font()) font_ = text->font();
    if (text->foregroundColor()) textColor_ = text->foregroundColor();
}

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6"; // U+2026

// The length of the UTF-8 sequence that starts at text[i] (1 for a stray byte).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    n = std::min(n, text.size() - i);
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return k;
    return n;
}

// The longest start of `text` that fits `width`, ending between whole characters. A longer start
// is never narrower: the search doubles its probe until one does not fit, then halves the gap, so
// it measures a few times the logarithm of the line's length, however long the text.
std::size_t fittingPrefix(const UIFont& font, std::string_view text, double width) {
    std::vector<std::size_t> ends; // where each character ends
    std::size_t scanned = 0;
    auto extendTo = [&](std::size_t count) {
        while (ends.size() < count && scanned < text.size()) {
            scanned += sequenceLength(text, scanned);
            ends.push_back(scanned);
        }
    };
    auto fits = [&](std::size_t k) { return font.widthOfText(text.substr(0, ends[k])) <= width; };
    std::size_t lo = 0; // the starts ending at ends[0..lo) fit
    std::size_t hi = 0; // the start ending at ends[hi] does not
    for (std::size_t probe = 1;; probe *= 2) {
        extendTo(probe);
        if (ends.empty()) return 0;
        if (ends.size() < probe) { // the whole text is shorter than the probe
            if (fits(ends.size() - 1)) return text.size();
            hi = ends.size() - 1;
            break;
        }
        if (!fits(probe - 1)) {
            hi = probe - 1;
            break;
        }
        lo = probe;
    }
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? 0 : ends[lo - 1];
}

// `line` shortened so that it and an ellipsis fit `width` (trailing spaces dropped).
std::string withEllipsis(const UIFont& font, std::string_view line, double width) {
    std::size_t keep =
        fittingPrefix(font, line, std::max(0.0, width - font.widthOfText(kEllipsis)));
    while (keep > 0 && line[keep - 1] == ' ')
        --keep;
    return std::string(line.substr(0, keep)) + kEllipsis;
}

} // namespace

std::vector<std::string> UILabel::linesForSize(double width, double height) const {
    const UIFont& font = *font_;
    std::size_t most = lines_ > 0 ? static_cast<std::size_t>(lines_) : SIZE_MAX;
    if (height > 0)
        most = std::min(most, std::max<std::size_t>(
                                  1, static_cast<std::size_t>((height + 0.5) / lineHeight())));
    std::vector<std::string> out;
    std::string_view rest = text_;
    bool leftOver = false;
    // Paragraphs are the text's own lines; each wraps to the width.
    while (true) {
        const std::size_t newline = rest.find('\n');
        std::string_view paragraph = rest.substr(0, newline);
        do {
            if (out.size() == most) {
                leftOver = true;
                break;
            }
            // Measured a prefix at a time, so that a long paragraph costs no more than its lines.
            std::size_t cut = fittingPrefix(font, paragraph, width);
            if (lines_ == 1 || cut == paragraph.size()) {
                out.emplace_back(paragraph);
                leftOver = lines_ == 1 && cut < paragraph.size();
                paragraph = {};
                break;
            }
            // Break at the last space that lets the line fit, else between characters.
            const std::size_t space = paragraph.substr(0, cut + 1).rfind(' ');
            if (space != std::string_view::npos && space > 0) cut = space;
            if (cut == 0) cut = sequenceLength(paragraph, 0); // not even one character fits
            std::string_view line = paragraph.substr(0, cut);
            while (!line.empty() && line.back() == ' ')
                line.remove_suffix(1);
            out.emplace_back(line);
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == ' ')
                paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        if (leftOver || newline == std::string_view::npos) break;
        rest.remove_prefix(newline + 1);
    }
    if (out.empty()) out.emplace_back();
    if (leftOver) out.back() = withEllipsis(font, out.back(), width);
    return out;
}

const std::string& UILabel::displayedText(double width, double height) const {
    Layout& l = layout_;
    if (l.text != text_ || l.fontSize != font_->pointSize() || l.bold != font_->isBold() ||
        l.lines != lines_ || l.width != width || l.height != height) {
        l = Layout{text_, font_->pointSize(), font_->isBold(), lines_, width, height, {}};
        // Text that fits as it is needs no measuring of its pieces.
        if (text_.find('\n') == std::string::npos &&
            fittingPrefix(*font_, text_, width) == text_.size()) {
            l.shown = text_;
        } else {
            for (const std::string& line : linesForSize(width, height))
                l.shown += (l.shown.empty() ? "" : "\n") + line;
        }
    }
    return l.shown;
}

std::string UILabel::descriptionDetails() const {
    return "; text = '" + text_ + "'";
}
