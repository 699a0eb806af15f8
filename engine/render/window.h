// The game's window with its OpenGL 3.3 core context (SDL2).
#pragma once

#include <memory>
#include <string>

namespace mt {

struct WindowOptions {
    std::string title = "MotoTrial";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    // No display at all: SDL's offscreen driver with an EGL context (tests, screenshots).
    bool offscreen = false;
    // Multisampling: 0 or 1 none; below 0 the renderer chooses (4, none on a software renderer,
    // where it costs most).
    int msaaSamples = -1;
    // An OpenGL ES 3.0 context instead of desktop 3.3 core (as on a phone); the shaders are the same.
    bool gles = false;
};

class Window {
    struct Token {};

public:
    explicit Window(Token) {}
    // Null (with the reason in `error`) when no window or no 3.3 core context can be made. The
    // first window that opens fixes SDL's video driver (offscreen or not) for the process.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size of the drawable surface in pixels (differs from the window size on high-DPI screens).
    int drawableWidth() const;
    int drawableHeight() const;
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void swap();
    void setTitle(const std::string& title);

    // The SDL_Window, for the input module.
    void* sdlWindow() const { return window_; }
    unsigned id() const;
    const std::string& videoDriver() const { return driver_; }

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    std::string driver_;
};

}  // namespace mt
