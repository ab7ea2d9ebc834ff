#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "services/RespawnInfo.h"

namespace platform {
class Button;
class Text;
class Transform;
}  // namespace platform

namespace loghaul {

// The paid tow back to the last rescue point passed: records the car, its trailer and the logs on
// its load bed at each rescue point, and puts them back on a rescue call.
class RescueMaster : public platform::Component {
  public:
    static RescueMaster* instance;
    static RescueMaster& current() {
        return platform::requiredInstance(instance, "RescueMaster in the scene");
    }

    platform::Ref<platform::GameObject> rescuePopup;
    platform::Ref<platform::Button> callButton;  // configured; the rescue logic does not read it
    platform::Ref<platform::Text> rescuePriceText;
    int rescuePrice = 200;
    RespawnInfo respInfo;

    // Keeps the first RescueMaster; a later one destroys its own object at once.
    void singleton();

    // Records the car, the trailer and the logs on the load bed (a rescue point was entered).
    void AddPlayerPosintion();
    // Appends one log record to the rescue record.
    void AddLog(const glm::vec3& pos, const glm::quat& rot, platform::GameObject& go);
    // The tow back to the recorded pose; nothing happens before a rescue point was passed.
    void RespawnPlayer();
    // Puts every recorded log that still exists and is active back, in recording order.
    void RespawnLog();

    // The confirmation popup (bound to buttons in the scene).
    void ShowPopup();
    void CallBtnClick();
    void CancelBtnClick();

    void onAwake() override;
    void onDestroy() override;

  private:
    platform::Transform* carTransform() const;
    void setTimeScale(float scale);
};

}  // namespace loghaul
