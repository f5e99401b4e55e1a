/*
 * Compares attributed strings by value: they match when the text is the same byte for byte and
 * font and colour match too.
 */
#include "platform/ui/UIAttributedText.h"

RT_DEFINE_CLASS(UIAttributedText, NSObject)

UIAttributedText::UIAttributedText(foundation::StringArg string, UIFont* font,
                                   UIColor* foregroundColor)
    : string_(string.view), font_(font), color_(foregroundColor) {}

namespace {
// Identity is tested first, so two absent attributes count as equal.
bool sameObject(const NSObject* a, const NSObject* b) {
    return a == b || (a && a->isEqual(b));
}
} // namespace

bool UIAttributedText::isEqual(const NSObject* other) const {
    const auto* t = dynamic_cast<const UIAttributedText*>(other);
    return t && t->string_ == string_ && sameObject(t->font(), font()) &&
           sameObject(t->foregroundColor(), foregroundColor());
}
