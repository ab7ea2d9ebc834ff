/*
 * Brings up EGL without a window or surface and hands back an object whose context is already
 * current. Setup runs in a fixed order: display, initialise, API choice, config, context, make
 * current, and the first failing step puts its EGL error into the caller's string and returns
 * null. The destructor undoes the setup in reverse.
 */
#include "render/EglSurfaceless.h"

#include <epoxy/egl.h>

namespace render {

namespace {

// Call this right after the failing EGL call: eglGetError reports on the latest call and resets
// the stored error.
std::string eglErrorText(const char* what) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + hex + ")";
}

}  // namespace

std::unique_ptr<EglSurfaceless> EglSurfaceless::create(std::string& error) {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL_MESA_platform_surfaceless is not available";
        return nullptr;
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = eglErrorText("eglGetPlatformDisplayEXT");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = eglErrorText("eglInitialize");
        return nullptr;
    }
    // From here on the object owns the display, so an early return below runs the destructor,
    // which terminates it.
    std::unique_ptr<EglSurfaceless> self(new EglSurfaceless);
    self->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglErrorText("eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not fatal. The context is then requested with a null config, and a
    // driver that refuses this is reported by the check below.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = eglErrorText("eglCreateContext(OpenGL 3.3 core)");
        return nullptr;
    }
    self->context_ = context;
    if (!self->makeCurrent()) {
        error = eglErrorText("eglMakeCurrent(surfaceless)");
        return nullptr;
    }
    return self;
}

EglSurfaceless::~EglSurfaceless() {
    if (!display_) return;
    // A context that is still current is only marked for deletion, so it is unbound before being
    // destroyed.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool EglSurfaceless::makeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace render
