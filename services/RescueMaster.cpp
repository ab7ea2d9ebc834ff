#include "services/RescueMaster.h"

#include "platform/core/Scene.h"

namespace loghaul {

RescueMaster* RescueMaster::instance = nullptr;

void RescueMaster::onAwake() {
    instance = this;
}

void RescueMaster::onDestroy() {
    if (instance == this) instance = nullptr;
}

void RescueMaster::singleton() {
    if (!instance)
        instance = this;
    else
        scene().destroy(gameObject());
}

void RescueMaster::AddLog(const glm::vec3& pos, const glm::quat& rot, platform::GameObject& go) {
    respInfo.logsInfo.emplace_back(platform::Ref<platform::GameObject>(go), pos, rot);
}

}  // namespace loghaul
