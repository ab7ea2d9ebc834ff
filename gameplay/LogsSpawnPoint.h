#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace loghaul {

// Where a freeride log appears, relative to its spawn point: local position and Euler angles.
class LogsSpawnPoint : public platform::Component {
  public:
    glm::vec3 spawnPos{0};
    glm::vec3 spawnRot{0};
};

}  // namespace loghaul
