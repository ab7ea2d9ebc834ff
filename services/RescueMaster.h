#pragma once

// Still to be filled by the rescue service's owner: AddPlayerPosintion, RespawnPlayer, RespawnLog,
// ShowPopup, CallBtnClick, CancelBtnClick, and the RescueLogic and RescueCheckPoint components.
// What is here is the record and the singleton that the game controller clears at every level
// start, win and loss.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "services/RespawnInfo.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace loghaul {

// The paid tow back to the last rescue point passed.
class RescueMaster : public platform::Component {
  public:
    static RescueMaster* instance;

    platform::Ref<platform::GameObject> rescuePopup;
    platform::Ref<platform::Button> callButton;
    platform::Ref<platform::Text> rescuePriceText;
    int rescuePrice = 200;
    RespawnInfo respInfo;

    // Keeps the first RescueMaster; a later one destroys its own object at once.
    void singleton();
    // Appends one log record to the rescue record.
    void AddLog(const glm::vec3& pos, const glm::quat& rot, platform::GameObject& go);

    void onAwake() override;
    void onDestroy() override;
};

}  // namespace loghaul
