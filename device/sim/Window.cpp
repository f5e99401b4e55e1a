/*
 * Shows rendered frames in an SDL window and turns SDL's input into events for the caller. Opening
 * builds the window, then its renderer, then a streaming texture of the phone's pixel size. Each
 * shown frame updates the changed parts of that texture, which is then drawn whole, scaled by SDL
 * to the window. Polling takes one SDL event at a time and reports positions in the phone's
 * pixels, with a held-button flag carried between calls so that movement counts only during a
 * press.
 */
#include "device/sim/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace sim {

foundation::Expected<std::unique_ptr<Window>> Window::open(const std::string& title, int pixelWidth,
                                                           int pixelHeight) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return foundation::Error{std::string("cannot open a window: ") + SDL_GetError()};
    // Without a display SDL falls back to drivers that draw nowhere; unless asked for by name
    // (SDL_VIDEODRIVER), that is no window at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver that draws nowhere is accepted only when the variable names exactly the one SDL
    // chose, as a run without a display may do on purpose.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return foundation::Error{
            "cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY)"};
    }
    // From here the object owns the video subsystem started above, so every early return below
    // lets the destructor release whatever exists by then. The constructor is private, which rules
    // out std::make_unique.
    std::unique_ptr<Window> w(new Window());
    w->width_ = pixelWidth;
    w->height_ = pixelHeight;
    // Fit the desktop: scale down (never up) to 90 % of the usable area.
    double fit = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        fit = std::min({1.0, 0.9 * usable.w / pixelWidth, 0.9 * usable.h / pixelHeight});
    // A 640 × 1136 screen on a usable area of 1920 × 1040 gets fit = 0.9 * 1040 / 1136, about
    // 0.824, and so a window of 527 × 936. The lower bound of 1 keeps a side from rounding to
    // zero.
    const int ww = std::max(1, static_cast<int>(std::lround(pixelWidth * fit)));
    const int wh = std::max(1, static_cast<int>(std::lround(pixelHeight * fit)));
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                  wh, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_)
        return foundation::Error{std::string("cannot open a window: ") + SDL_GetError()};
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_)
        return foundation::Error{std::string("cannot draw in a window: ") + SDL_GetError()};
    // SDL reads this hint when a texture is created, so it has to be set before the texture below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(w->renderer_, pixelWidth, pixelHeight);
    w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, pixelWidth, pixelHeight);
    if (!w->texture_)
        return foundation::Error{std::string("cannot draw in a window: ") + SDL_GetError()};
    SDL_StartTextInput();
    return w;
}

// Runs in reverse order of creation: destroying a renderer also frees its textures, so the texture
// goes first. The null checks serve an open that failed halfway.
Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::show(const render::Renderer& frame) {
    if (frame.pixels() == nullptr) return;
    // Only what the renders since the last upload changed goes to the texture, rectangle by
    // rectangle, and the texture keeps the rest (nothing goes when the frame was shown already);
    // the first frame, a frame of another renderer or one after more renders than the renderer
    // remembers goes whole.
    const render::PixelRect screen{0, 0, std::min(width_, frame.pixelWidth()),
                                   std::min(height_, frame.pixelHeight())};
    // No value means the changes are unknown and the whole screen is sent; an empty list means
    // nothing changed and no upload happens.
    std::optional<std::vector<render::PixelRect>> changed;
    if (uploadedFrom_ == &frame) changed = frame.damageSince(uploadedRender_);
    if (!changed) changed.emplace(1, screen);
    uploadedFrom_ = &frame;
    uploadedRender_ = frame.renderCount();
    for (const render::PixelRect& r : *changed) {
        // Clipping keeps both the source address and the texture rectangle in bounds when the
        // frame and the window differ in size.
        const render::PixelRect area = render::intersection(r, screen);
        if (area.empty()) continue;
        const SDL_Rect rect{area.x, area.y, area.width, area.height};
        SDL_UpdateTexture(texture_, &rect,
                          frame.pixels() + std::ptrdiff_t(area.y) * frame.stride() +
                              std::ptrdiff_t(area.x) * 4,
                          frame.stride());
    }
    // Drawn anew even when nothing was uploaded, since the back buffer's content is not dependable
    // after a present.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void Window::desktopSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

namespace {

std::string keyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_F1:
        return "f1";
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_BACKSPACE:
        return "backspace";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "return";
    case SDLK_TAB:
        return "tab";
    default:
        break;
    }
    // SDL's codes for these keys are the ASCII letters. Any other key gives an empty name, which
    // makes nextEvent drop the press; typed characters arrive as Text events instead.
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key));
    return {};
}

} // namespace

// False also covers an event that was taken and ignored, so it can come before the timeout has
// passed, and `out` may then be partly filled.
bool Window::nextEvent(WindowEvent& out, int timeoutMs) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, std::max(0, timeoutMs))) return false;
    out = WindowEvent{};
    switch (e.type) {
    case SDL_QUIT:
        out.type = WindowEvent::Type::Quit;
        return true;
    case SDL_KEYDOWN:
        out.type = WindowEvent::Type::Key;
        out.key = keyName(e.key.keysym.sym);
        out.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
        return !out.key.empty();
    case SDL_TEXTINPUT:
        out.type = WindowEvent::Type::Text;
        out.key = e.text.text;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        mouseDown_ = true;
        out.type = WindowEvent::Type::MouseDown;
        out.x = e.button.x;
        out.y = e.button.y;
        return true;
    case SDL_MOUSEBUTTONUP:
        // A release is reported only after a reported press, so the caller sees them in pairs.
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
        mouseDown_ = false;
        out.type = WindowEvent::Type::MouseUp;
        out.x = e.button.x;
        out.y = e.button.y;
        return true;
    case SDL_MOUSEMOTION:
        if (!mouseDown_) return false;
        out.type = WindowEvent::Type::MouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        return true;
    case SDL_MOUSEWHEEL: {
        out.type = WindowEvent::Type::Wheel;
        // A flipped ("natural") wheel has its sign reversed, so positive stays away from the user.
        // Purely sideways scrolling gives 0 and is dropped below.
        out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // The wheel reports desktop coordinates; map them to the logical (screen pixel) size.
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer_, mx, my, &lx, &ly);
        out.x = lx;
        out.y = ly;
        return out.wheel != 0;
    }
    default:
        return false;
    }
}

} // namespace sim
