// The desktop window of the live phone, through SDL2: it shows the renderer's frames and turns
// the mouse and the keyboard into events for the session.
//
// The window is the screen's pixel size, scaled down to fit the desktop's usable area when that
// is smaller; SDL's logical size maps every mouse position back to screen pixels, so the session
// only ever sees the phone's own pixels. Frames are uploaded into a streaming texture of the
// renderer's pixel format (ARGB8888). Opening fails, with SDL's reason, where there is no display.
#pragma once

#include "device/render/Renderer.h"
#include "platform/foundation/Expected.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sim {

struct WindowEvent {
    enum class Type { None, Quit, Key, Text, MouseDown, MouseMove, MouseUp, Wheel };
    Type type = Type::None;
    std::string key;      // Key: "left", "f1", "backspace", "return", "escape", ...; Text: the text
    bool control = false; // Key: Ctrl was held
    double x = 0, y = 0;  // mouse events: screen pixels
    int wheel = 0;        // Wheel: rows, positive away from the user
};

class Window {
public:
    static foundation::Expected<std::unique_ptr<Window>> open(const std::string& title,
                                                              int pixelWidth, int pixelHeight);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void show(const render::Renderer& frame);
    // Waits up to `timeoutMs` for the next event; false when none came.
    bool nextEvent(WindowEvent& event, int timeoutMs);
    // The window's size on the desktop, in desktop pixels.
    void desktopSize(int& width, int& height) const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    const render::Renderer* uploadedFrom_ = nullptr; // whose frame the texture holds
    std::uint64_t uploadedRender_ = 0;               // and after which of its renders
    int width_ = 0, height_ = 0;
    bool mouseDown_ = false;
};

} // namespace sim
