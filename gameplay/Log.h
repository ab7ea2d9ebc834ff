#pragma once

#include "platform/core/Component.h"

namespace platform {
class Rigidbody;
}

namespace loghaul {

// A log: settles to sleep sooner than a default body, so a stack on the load bed comes to rest.
class Log : public platform::Component {
  public:
    void onStart() override;
    platform::Rigidbody* body() const { return rigid.get(); }

  private:
    platform::Ref<platform::Rigidbody> rigid;
};

}  // namespace loghaul
