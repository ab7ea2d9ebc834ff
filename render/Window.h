#pragma once

#include <memory>
#include <string>

#include "render/Framebuffer.h"
#include "render/WindowPlacement.h"

struct SDL_Window;

namespace render {

class EglSurfaceless;

// Where the OpenGL context lives. Auto picks Desktop when a display is configured, and falls back
// to SdlOffscreen, then EglSurfaceless, when none can be opened.
enum class WindowBackend { Auto, Desktop, SdlOffscreen, EglSurfaceless };

const char* toString(WindowBackend backend);

struct WindowOptions {
    std::string title = "Loghaul";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    bool resizable = true;
    // Desktop only: where the window's top-left corner goes, in the desktop's coordinates; a
    // place off every display is dropped (logged), and the window goes to the default place.
    bool positioned = false;
    int x = 0, y = 0;
    // Desktop only: no window appears and frames go to a framebuffer object (screenshots taken on
    // a machine with a display).
    bool hidden = false;
    WindowBackend backend = WindowBackend::Auto;
};

// An OpenGL 3.3 core context with something to draw into: an SDL2 window on a display, or an
// offscreen framebuffer (SDL's offscreen driver or raw surfaceless EGL) for headless screenshots.
class Window {
  public:
    // Returns null (and logs why) when no context can be created with any allowed backend.
    static std::unique_ptr<Window> open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowBackend backend() const { return backend_; }
    bool offscreen() const { return backend_ != WindowBackend::Desktop; }
    SDL_Window* sdlWindow() const { return window_; }

    // Size of the drawing surface in pixels.
    int width() const;
    int height() const;
    // The window's place and size in the desktop's coordinates (not pixels of the drawable);
    // offscreen, the framebuffer's size at no place.
    WindowGeometry geometry() const;
    // Maximised by the window manager (its size then is not the one to come back to).
    bool maximized() const;
    // Window size; offscreen this resizes the framebuffer.
    void resize(int width, int height);

    // Whether the driver syncs buffer swaps to the display (its own report, not the request).
    bool vsync() const { return vsync_; }
    // Returns false when the driver does not grant it; vsync() then says what it kept.
    bool setVsync(bool on);
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }

    // Makes the context current, binds the drawing surface and sets the viewport to all of it.
    void beginFrame();
    // Shows the frame (swaps buffers). Take screenshots before this.
    void present();
    // The framebuffer object drawn into: 0 for the window's own.
    unsigned framebuffer() const;

    std::string glRenderer() const;
    std::string glVersion() const;

  private:
    Window() = default;
    bool openSdl(const WindowOptions& options, const char* driver);
    bool openEgl(const WindowOptions& options);
    void closeSdl();

    WindowBackend backend_ = WindowBackend::Auto;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    bool sdlVideo_ = false;
    std::unique_ptr<EglSurfaceless> egl_;
    std::unique_ptr<Framebuffer> target_;
    bool vsync_ = false;
    bool fullscreen_ = false;
};

}  // namespace render
