#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace loghaul {

class LevelSettings;

// One button of the career level list: shows the level's number or its padlock, and starts the
// level's tutorial when pressed.
class LevelButton : public platform::Component {
  public:
    int levelNum = 1;  // counted from 1
    platform::Ref<platform::GameObject> lockGO;
    platform::Ref<platform::Text> lvlText;
    std::shared_ptr<LevelSettings> ls;

    void LoadLevel();

    void onEnable() override;
    void onStart() override;

  private:
    void refresh();
    bool bound_ = false;
};

}  // namespace loghaul
