/*
 * Computes a separate 3D layer transform for each of eight elements from a table of divisors and
 * multiples, starting again from a rotation on every run. The view frames carry only the starting
 * layout and the page shift.
 */
#include "meter/TdAForm.h"

#include "meter/Elements.h"

namespace ondaline {

void animateTdA(const FormRun& run) {
    const float m = run.level;
    struct Element {
        std::size_t element;
        float divisor;  // of the tilt
        float sideways; // multiple of m along x
        float depth;    // multiple of m along z
    };
    // The mirrored pairs are 0 and 3, 1 and 2, 4 and 7, 5 and 6; changing one row alone breaks its
    // pair's symmetry.
    const Element elements[] = {
        {0, 7.0f, -2.8f, -4.2f}, {1, 6.0f, 3.6f, -4.2f},  {2, 6.0f, -3.6f, 4.2f},
        {3, 7.0f, 2.8f, 4.2f},   {4, 8.2f, -1.2f, -4.2f}, {5, 7.6f, 2.0f, -4.2f},
        {6, 7.6f, -2.0f, 4.2f},  {7, 8.2f, 1.2f, 4.2f},
    };
    const double grow = static_cast<double>(m / 11);
    for (const Element& e : elements) {
        CALayer* layer = rt::send(elementViews[e.element], &UIView::layer);
        rt::send(layer, &CALayer::setTransform,
                 CATransform3DMakeRotation(static_cast<double>(m / -e.divisor), 1, 0, 0));
        // The push follows the tilted axes, so depth becomes height: at m = 7 element 0 tilts by
        // -1 radian and ends about 21 points up, its partner 3 about 29 points down.
        rt::send(layer, &CALayer::setTransform,
                 CATransform3DTranslate(rt::send(layer, &CALayer::transform),
                                        static_cast<double>(e.sideways * m), static_cast<double>(m),
                                        static_cast<double>(e.depth * m)));
        // Scaling last leaves the pushes at full length. The zero flattens only the layer's own
        // depth, not its push along z; at m = 11 the element has its built size.
        rt::send(layer, &CALayer::setTransform,
                 CATransform3DScale(rt::send(layer, &CALayer::transform), grow, grow, 0));
    }
}

std::vector<ElementShape> tdAShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const std::int32_t c = build.sizeUnit, halfC = build.sizeUnit / 2;
    std::vector<ElementShape> shapes;
    // Both clusters get the same four frames, so elements i and i + 4 coincide until their
    // transforms differ.
    for (int cluster = 0; cluster < 2; ++cluster) {
        shapes.push_back({CGRectMake(W / 2, H / 2, c, c), halfC});
        shapes.push_back({CGRectMake(W / 2 - c, H / 2, c, c), halfC});
        shapes.push_back({CGRectMake(W / 2, H / 2 - c, c, c), halfC});
        shapes.push_back({CGRectMake(W / 2 - c, H / 2 - c, c, c), halfC});
    }
    return shapes;
}

std::optional<CGRect> tdAPlacedFrame(Placement placement, std::size_t, CGRect built,
                                     const FormBuild& build) {
    if (placement != Placement::companionPage) return std::nullopt;
    // Shifting the built frame keeps the four different origins within a cluster.
    return CGRectOffset(built, build.screen.width, 0);
}

} // namespace ondaline
