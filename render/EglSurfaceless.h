#pragma once

#include <memory>
#include <string>

namespace render {

// An OpenGL 3.3 core context on Mesa's surfaceless EGL platform: no window system at all, so the
// caller draws into a framebuffer object.
class EglSurfaceless {
  public:
    // Null when the platform or a core 3.3 context is not available; `error` says why.
    static std::unique_ptr<EglSurfaceless> create(std::string& error);
    ~EglSurfaceless();
    EglSurfaceless(const EglSurfaceless&) = delete;
    EglSurfaceless& operator=(const EglSurfaceless&) = delete;

    bool makeCurrent();

  private:
    EglSurfaceless() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace render
