#include "device/render/ViewScene.h"

#include "platform/ui/UIKit.h"

namespace render {

namespace {
std::optional<Rgba> rgbaOf(UIColor* color) {
    if (!color) return std::nullopt;
    Rgba c;
    color->getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}
} // namespace

void appendViewTree(UIView* view, std::vector<Node>& out, CGPoint parentBoundsOrigin) {
    if (!view) return;
    const CALayerState& s = view->layer()->presentedState();
    Node node;
    node.frame = CGRectMake(s.position.x - s.bounds.size.width / 2 - parentBoundsOrigin.x,
                            s.position.y - s.bounds.size.height / 2 - parentBoundsOrigin.y,
                            s.bounds.size.width, s.bounds.size.height);
    node.transform = s.affineTransform;
    node.layerTransform = s.transform;
    node.background = rgbaOf(s.backgroundColor.get());
    node.alpha = s.opacity;
    node.cornerRadius = s.cornerRadius;
    node.clipsToBounds = s.masksToBounds;
    node.hidden = s.hidden;
    if (auto* label = cast<UILabel>(view); label && !label->text().empty()) {
        Text text;
        // Wrapped or ended with an ellipsis to the label's bounds, as the phone lays it out.
        text.string = label->displayedText(s.bounds.size.width, s.bounds.size.height);
        if (UIFont* font = label->font()) text.fontSize = font->pointSize();
        if (auto colour = rgbaOf(label->textColor())) text.colour = *colour;
        text.alignment = label->textAlignment() == NSTextAlignmentCenter  ? TextAlignment::Centre
                         : label->textAlignment() == NSTextAlignmentRight ? TextAlignment::Right
                                                                          : TextAlignment::Left;
        node.text = text;
    }
    // Room for every child at once: the nodes are large, and growing the list as they come
    // would move them again and again, every frame.
    const std::vector<Ref<UIView>> subviews = view->subviews();
    node.children.reserve(subviews.size());
    for (const Ref<UIView>& child : subviews)
        appendViewTree(child.get(), node.children, s.bounds.origin);
    out.push_back(std::move(node));
}

} // namespace render
