/*
 * Puts one frame together as a back-to-front list of roots: the phone's windows first, then a
 * black layer standing for the backlight, then the caption. Size and scale come from the main
 * screen, and the black layer and the caption are laid out from that same size. The caption goes
 * in last so that dimming, even to full black, leaves it readable.
 */
#include "device/sim/ScreenScene.h"

#include "device/render/ViewScene.h"
#include "device/springboard/Springboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace sim {

namespace {

render::Node fullScreen(CGSize size, render::Rgba colour) {
    render::Node n;
    n.frame = CGRectMake(0, 0, size.width, size.height);
    n.background = colour;
    return n;
}

} // namespace

render::Scene screenScene(const springboard::Springboard& host, const Overlay& overlay) {
    render::Scene scene;
    scene.wallpaper = host.wallpaper();
    UIScreen* screen = UIScreen::mainScreen();
    scene.size = screen->bounds().size;
    scene.scale = screen->scale();
    // The host's window and the windows above it (the alert window with its dimming view).
    if (host.isBooted())
        for (UIWindow* window : UIWindow::windowsFrom(host.window()))
            render::appendViewTree(window, scene.roots);
    // A host that is not booted counts as light 0 and gets a fully black layer. A factor of 0.25
    // gives black at alpha 0.75, and at 1 no layer is added.
    const double light = host.isBooted() ? host.backlightFactor() : 0;
    if (light < 1) scene.roots.push_back(fullScreen(scene.size, {0, 0, 0, 1 - light}));
    if (!overlay.caption.empty()) scene.roots.push_back(captionNode(overlay.caption, scene.size));
    return scene;
}

render::Node captionNode(const std::string& text, CGSize screen) {
    const double height = 30, margin = 16;
    render::Node band;
    band.frame = CGRectMake(margin, 14, screen.width - 2 * margin, height);
    band.background = render::Rgba{0, 0, 0, 0.55};
    band.cornerRadius = height / 2;
    render::Node label;
    // Child frames are relative to the band, so the label starts at 0,0 rather than at the band's
    // margin.
    label.frame = CGRectMake(0, 0, band.frame.size.width, height);
    render::Text t;
    t.string = text;
    t.fontSize = 16;
    t.bold = true;
    t.colour = render::Rgba{1, 1, 1, 1};
    t.alignment = render::TextAlignment::Centre;
    label.text = t;
    band.children.push_back(label);
    return band;
}

} // namespace sim
