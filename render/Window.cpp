/*
 * Opens an OpenGL 3.3 core context by trying backends in turn, and gives the caller one way to
 * size, draw into and present it. The attempts share one Window object, so a failed one must clean
 * up before the next begins. Where no visible window receives the frames, target_ holds a
 * framebuffer object, and its presence decides what the size, geometry and frame methods use. In
 * use, beginFrame comes before drawing and present after it.
 */
#include "render/Window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "render/EglSurfaceless.h"

namespace render {

using platform::Log;

const char* toString(WindowBackend backend) {
    switch (backend) {
        case WindowBackend::Auto:
            return "auto";
        case WindowBackend::Desktop:
            return "desktop";
        case WindowBackend::SdlOffscreen:
            return "sdl-offscreen";
        case WindowBackend::EglSurfaceless:
            return "egl-surfaceless";
    }
    return "?";
}

namespace {

bool displayConfigured() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // When set, SDL's own driver variable decides alone, and the display variables are not looked
    // at. An empty variable counts as unset.
    if (driver && *driver) return std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::vector<ScreenRect> displayBounds() {
    std::vector<ScreenRect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        // A display whose bounds cannot be read is left out, so it cannot hold the window's stored
        // place.
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

bool coreContextAtLeast33() {
    // epoxy reports 3.3 as 33, and needs a current context for it. OpenGL ES numbers its versions
    // separately, hence the desktop test.
    return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    std::unique_ptr<Window> w(new Window);
    WindowBackend wanted = options.backend;
    if (wanted == WindowBackend::Auto || wanted == WindowBackend::Desktop) {
        // An explicit Desktop request is tried whatever the environment says; Auto tries it only
        // with a display configured.
        if (wanted == WindowBackend::Desktop || displayConfigured()) {
            if (w->openSdl(options, nullptr)) return w;
        }
        if (wanted == WindowBackend::Desktop) return nullptr;
    }
    if (wanted == WindowBackend::Auto || wanted == WindowBackend::SdlOffscreen) {
        if (w->openSdl(options, "offscreen")) return w;
        if (wanted == WindowBackend::SdlOffscreen) return nullptr;
    }
    // Reached by an EglSurfaceless request, or by Auto once the SDL attempts have failed.
    if (w->openEgl(options)) return w;
    Log::error("render: no OpenGL 3.3 context could be created with any backend");
    return nullptr;
}

bool Window::openSdl(const WindowOptions& options, const char* driver) {
    closeSdl();
    // The hint holds just for this initialisation; resetting it keeps the choice from leaking into
    // a later one.
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    std::string name = driver ? driver : "default";
    if (!ok) {
        Log::warning("render: SDL video (" + name + ") unavailable: " + SDL_GetError());
        return false;
    }
    sdlVideo_ = true;
    // The driver SDL really started counts, not the one asked for: with SDL_VIDEODRIVER=offscreen,
    // a Desktop request ends up as SdlOffscreen.
    const char* current = SDL_GetCurrentVideoDriver();
    std::string actual = current ? current : "";
    bool offscreenDriver = actual == "offscreen" || actual == "dummy";
    name = actual;
    // These attributes must be set before the window is created, since SDL picks its pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen && !offscreenDriver) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.positioned && !offscreenDriver) {
        const WindowGeometry at{true, options.x, options.y, options.width, options.height};
        if (WindowPlacement::onSomeDisplay(at, displayBounds())) {
            x = options.x;
            y = options.y;
        } else {
            Log::info("render: the window's place (" + std::to_string(options.x) + ", " +
                      std::to_string(options.y) + ") is off every display; it opens centred");
        }
    }
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
    if (!window_) {
        Log::warning("render: SDL window (" + name + ") failed: " + SDL_GetError());
        closeSdl();
        return false;
    }
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        Log::warning("render: OpenGL 3.3 core context (" + name + ") failed: " + SDL_GetError());
        closeSdl();
        return false;
    }
    // The driver may hand out a context other than the one requested, so its version is checked
    // once it is current.
    if (!coreContextAtLeast33()) {
        Log::warning("render: context (" + name + ") is below OpenGL 3.3");
        closeSdl();
        return false;
    }
    // Must be set before offscreen() and setVsync below, which both read it.
    backend_ = offscreenDriver ? WindowBackend::SdlOffscreen : WindowBackend::Desktop;
    fullscreen_ = options.fullscreen;
    if (offscreen() || options.hidden) {
        // The offscreen driver's pbuffer is not resizable, and a hidden window owns no pixels; a
        // framebuffer object is both.
        target_ = std::make_unique<Framebuffer>(options.width, options.height);
        if (!target_->complete()) {
            closeSdl();
            return false;
        }
        // There is no visible swap to synchronise, so the wish is simply recorded.
        vsync_ = options.vsync;
    } else {
        vsync_ = false;
        setVsync(options.vsync);
    }
    Log::info("render: " + std::string(toString(backend_)) + " (SDL " + actual + ") OpenGL " + glVersion() +
              " on " + glRenderer());
    return true;
}

bool Window::openEgl(const WindowOptions& options) {
    closeSdl();
    std::string error;
    egl_ = EglSurfaceless::create(error);
    if (!egl_) {
        Log::warning("render: surfaceless EGL unavailable: " + error);
        return false;
    }
    if (!coreContextAtLeast33()) {
        Log::warning("render: surfaceless EGL context is below OpenGL 3.3");
        egl_.reset();
        return false;
    }
    target_ = std::make_unique<Framebuffer>(options.width, options.height);
    if (!target_->complete()) {
        // The framebuffer goes first, while the context that owns its GL objects still exists.
        target_.reset();
        egl_.reset();
        return false;
    }
    backend_ = WindowBackend::EglSurfaceless;
    vsync_ = options.vsync;
    fullscreen_ = options.fullscreen;
    Log::info("render: " + std::string(toString(backend_)) + " OpenGL " + glVersion() + " on " +
              glRenderer());
    return true;
}

// Undoes openSdl in reverse: GL objects, context, window, then the video subsystem. Each step
// checks its own member and clears it, so this works after a failure at any stage and may be
// called twice.
void Window::closeSdl() {
    target_.reset();
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    glContext_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
}

// A window lives on either EGL or SDL, not both; the calls for the one not in use find nothing to
// release.
Window::~Window() {
    // GL objects must go while their context is still current.
    if (egl_) egl_->makeCurrent();
    target_.reset();
    egl_.reset();
    closeSdl();
}

int Window::width() const {
    if (target_) return target_->width();
    int w = 0, h = 0;
    // The drawable can have more pixels than the window has desktop units on a high-density
    // display, so SDL_GetWindowSize would not do for a viewport.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    if (target_) return target_->height();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

WindowGeometry Window::geometry() const {
    WindowGeometry g;
    // positioned stays false here, so a framebuffer's size is not taken for a place on the
    // desktop.
    if (target_ || !window_) {
        g.width = width();
        g.height = height();
        return g;
    }
    g.positioned = true;
    SDL_GetWindowPosition(window_, &g.x, &g.y);
    SDL_GetWindowSize(window_, &g.width, &g.height);
    return g;
}

bool Window::maximized() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::resize(int width, int height) {
    if (target_) {
        if (egl_) egl_->makeCurrent();
        target_->resize(width, height);
        return;
    }
    if (window_) SDL_SetWindowSize(window_, width, height);
}

bool Window::setVsync(bool on) {
    if (offscreen()) {
        vsync_ = on;
        return true;
    }
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0)
        Log::warning(std::string("render: vsync ") + (on ? "on" : "off") + " refused: " + SDL_GetError());
    // Some drivers accept the call and keep their own interval: what counts is what they report.
    vsync_ = SDL_GL_GetSwapInterval() != 0;
    if (vsync_ != on) Log::warning(std::string("render: the driver keeps vsync ") + (vsync_ ? "on" : "off"));
    return vsync_ == on;
}

void Window::setFullscreen(bool on) {
    if (window_ && !offscreen()) {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::warning(std::string("render: fullscreen change refused: ") + SDL_GetError());
            // fullscreen_ keeps its old value after a refusal, so the next toggle asks for the
            // same change again.
            return;
        }
    }
    fullscreen_ = on;
}

void Window::beginFrame() {
    if (egl_) {
        egl_->makeCurrent();
    } else if (window_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext_));
    }
    if (target_) {
        target_->bind();
    } else {
        // Other code may have left another framebuffer bound. The viewport is set anew each frame,
        // which is how a resized window is picked up.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width(), height());
    }
}

void Window::present() {
    if (backend_ == WindowBackend::Desktop) {
        SDL_GL_SwapWindow(window_);
    } else {
        // Nothing is swapped offscreen; the flush hands the queued commands to the driver.
        glFlush();
    }
}

unsigned Window::framebuffer() const {
    return target_ ? target_->id() : 0;
}

std::string Window::glRenderer() const {
    const GLubyte* s = glGetString(GL_RENDERER);
    // glGetString gives null on an error, such as no current context, and a std::string must not
    // be built from null.
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string Window::glVersion() const {
    const GLubyte* s = glGetString(GL_VERSION);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace render
