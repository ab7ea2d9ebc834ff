/*
 * Turns the arrow every late frame so that it follows its parent's level heading, nose down, with
 * its face rolled toward the main camera.
 */
#include "content/FacingArrow.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Angles.h"

namespace loghaul::content {

void FacingArrow::onLateFrame() {
    platform::Transform* parent = transform().parent();
    platform::Camera* cam = platform::Camera::main(scene());
    if (!parent || !cam) return;
    glm::vec3 heading = parent->forward();
    heading.y = 0;
    // A parent pointing straight up or down has no level heading to normalize.
    if (glm::length(heading) < 1e-4f) return;
    heading = glm::normalize(heading);
    const float a = glm::radians(tilt);
    const glm::vec3 along = heading * std::cos(a) - glm::vec3(0, std::sin(a), 0);
    const glm::vec3 toCamera = cam->transform().position() - transform().position();
    // Removing the part of the camera direction that lies along the arrow leaves a vector square
    // to it, so facing the camera changes only the roll.
    glm::vec3 face = toCamera - glm::dot(toCamera, along) * along;
    if (glm::length(face) < 1e-4f) return;  // the camera on the arrow's line: keep the last roll
    transform().setRotation(platform::angles::lookRotation(along, glm::normalize(face)));
}

}  // namespace loghaul::content
