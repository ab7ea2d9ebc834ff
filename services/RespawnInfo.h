#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace loghaul {

// The rescue record: where the car and its trailer stood at the last rescue point, and the logs
// seen on the load bed at the rescue points passed since the last clear.
class RespawnInfo {
  public:
    struct LogsInfo {
        LogsInfo(platform::Ref<platform::GameObject> go, const glm::vec3& pos, const glm::quat& rot)
            : logGO(std::move(go)), logPos(pos), logRot(rot) {}
        platform::Ref<platform::GameObject> logGO;
        glm::vec3 logPos{0};
        glm::quat logRot{1, 0, 0, 0};
    };

    RespawnInfo() = default;
    RespawnInfo(bool canSpawn, const glm::vec3& playerPos, const glm::quat& playerRot,
                const glm::vec3& trailerPos, const glm::quat& trailerRot, std::vector<LogsInfo> logsInfo)
        : canSpawn(canSpawn),
          playerPos(playerPos),
          playerRot(playerRot),
          trailerPos(trailerPos),
          trailerRot(trailerRot),
          logsInfo(std::move(logsInfo)) {}

    bool canSpawn = false;
    glm::vec3 playerPos{0};
    glm::quat playerRot{1, 0, 0, 0};
    glm::vec3 trailerPos{0};  // relative to the trailer's parent
    glm::quat trailerRot{1, 0, 0, 0};
    std::vector<LogsInfo> logsInfo;

    void ClearInfo() {
        canSpawn = false;
        playerPos = glm::vec3(0);
        playerRot = glm::quat(1, 0, 0, 0);
        trailerPos = glm::vec3(0);
        trailerRot = glm::quat(1, 0, 0, 0);
        logsInfo.clear();
    }
};

}  // namespace loghaul
