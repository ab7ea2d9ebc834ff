#pragma once

// Hooks an Http into the frame loop: completions are delivered at the start of every frame,
// before the components' per-frame calls see the frame.

#include "platform/core/Engine.h"
#include "platform/net/Http.h"

namespace platform {

class HttpSystem : public EngineSystem {
  public:
    explicit HttpSystem(Http& http) : http_(http) {}
    void beginFrame() override { http_.poll(); }

  private:
    Http& http_;
};

}  // namespace platform
