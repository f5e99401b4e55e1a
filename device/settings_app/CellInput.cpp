/*
 * Turns a text into the value object for one cell, chosen by the specifier's cell type, or into a
 * CellInputError whose message can be shown as it is. valueForInput picks the reader for the type,
 * and each reader checks the whole text before it makes a value. Nothing here changes the
 * specifier or sends its setter; that is left to the caller.
 */
#include "device/settings_app/CellInput.h"

#include "platform/foundation/NSNumber.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace settings_app {

namespace {

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

CellInput switchValue(const std::string& text) {
    const std::string t = lower(text);
    if (t == "on" || t == "yes" || t == "true" || t == "1") return Ref<NSObject>(NSNumber::yes());
    if (t == "off" || t == "no" || t == "false" || t == "0") return Ref<NSObject>(NSNumber::no());
    return CellInputError{"a switch is on or off, not \"" + text + "\""};
}

CellInput listValue(const PSSpecifier& specifier, const std::string& text) {
    NSArray* values = specifier.values();
    NSArray* titles = specifier.titles();
    if (!values || values->count() == 0)
        return CellInputError{"the list " + specifier.identifier() + " has no entries"};
    // Matching is exact, letter case included, and the first entry that fits by value or title
    // wins. Titles may be fewer than values: with 3 values and 2 titles, the third is found by
    // value only.
    for (NSUInteger i = 0; i < values->count(); ++i) {
        id value = values->objectAtIndex(i);
        const bool byValue = value->description() == text;
        const bool byTitle =
            titles && i < titles->count() && titles->objectAtIndex(i)->description() == text;
        if (byValue || byTitle) return Ref<NSObject>(value);
    }
    std::string accepted;
    for (const Ref<NSObject>& v : *values)
        accepted += (accepted.empty() ? "" : ", ") + v->description();
    return CellInputError{"\"" + text + "\" is not an entry of " + specifier.identifier() + " (" +
                          accepted + ")"};
}

std::string numberText(double value) {
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, so 0.7 shows as "0.7";
    // 32 characters are enough for that.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

double numberProperty(const PSSpecifier& specifier, const char* key, double fallback) {
    auto* n = cast<NSNumber>(specifier.propertyForKey(key));
    return n ? n->doubleValue() : fallback;
}

CellInput sliderValue(const PSSpecifier& specifier, const std::string& text) {
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The number must use up the whole text: "0.7x" stops at x and is refused. from_chars also
    // reads "inf" and "nan", hence isfinite.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(number))
        return CellInputError{"a slider takes a number, not \"" + text + "\""};
    const double min = numberProperty(specifier, "min", 0);
    const double max = numberProperty(specifier, "max", 1);
    // Both ends are allowed: with the defaults, 0 and 1 pass and 1.01 is refused.
    if (number < min || number > max)
        return CellInputError{"the slider " + specifier.identifier() + " goes from " +
                              numberText(min) + " to " + numberText(max)};
    return Ref<NSObject>(make<NSNumber>(number));
}

} // namespace

CellInput valueForInput(const PSSpecifier& specifier, const std::string& text) {
    switch (specifier.cellType()) {
    case PSSwitchCell:
        return switchValue(text);
    case PSLinkListCell:
        return listValue(specifier, text);
    case PSSliderCell:
        return sliderValue(specifier, text);
    case PSEditTextCell:
    case PSSecureEditTextCell:
        return Ref<NSObject>(make<NSString>(text));
    default:
        return CellInputError{"the " + std::string(preferences::shortNameOf(specifier.cellType())) +
                              " cell " + specifier.identifier() + " takes no value"};
    }
}

} // namespace settings_app
