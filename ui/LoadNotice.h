#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace loghaul {

// On the start menu: tells the player, once, about save files that could not be read and where
// they were kept (platform::KeptAside), until the player closes it.
class LoadNotice : public platform::Component {
  public:
    platform::Ref<platform::GameObject> box;
    platform::Ref<platform::Text> label;

    void Close();

    void onEnable() override;
};

}  // namespace loghaul
