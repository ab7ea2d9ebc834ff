/*
 * Finds the main camera and converts between world space and screen pixels. The conversions all go
 * through viewMatrix() and projectionMatrix(), which are rebuilt on each call from the transform,
 * the public lens fields and the screen size, so nothing cached can go stale.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

Camera* Camera::main(const Scene& scene) {
    for (GameObject* o : scene.findAllWithTag(kMainCameraTag)) {
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

void Camera::setScreenSize(int width, int height) {
    // At least 1, because aspect() and the pixel conversions divide by these.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

glm::mat4 Camera::viewMatrix() const {
    // The camera's own axes (no scale) are the view axes: +X right, +Y up, +Z into the screen.
    glm::mat4 world =
        glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    float nearZ = std::max(nearClip, 1e-4f);
    // Keeps the far plane beyond the near one: near 5 and far 1 give a far of 5.001.
    float farZ = std::max(farClip, nearZ + 1e-3f);
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearZ, farZ);
}

Ray Camera::screenPointToRay(const glm::vec2& p) const {
    glm::mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    // Pixels to the -1..1 range: x 320 of 1280 gives 0.25 * 2 - 1 = -0.5. Depths -1 and 1 below
    // are the near and far planes of this projection.
    glm::vec2 ndc(p.x / width_ * 2.0f - 1.0f, p.y / height_ * 2.0f - 1.0f);
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 nearPoint = glm::vec3(a) / a.w, farPoint = glm::vec3(b) / b.w;
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 viewPos = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * viewPos;
    // A point level with the camera has no screen position, and dividing by w would blow up.
    if (std::abs(clip.w) < 1e-9f) return glm::vec3(0, 0, viewPos.z);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec3((ndc.x + 1.0f) * 0.5f * width_, (ndc.y + 1.0f) * 0.5f * height_, viewPos.z);
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& p) const {
    // A point `p.z` metres in front of the camera, along the ray through (p.x, p.y).
    glm::vec2 ndc(p.x / width_ * 2.0f - 1.0f, p.y / height_ * 2.0f - 1.0f);
    glm::mat4 invProj = glm::inverse(projectionMatrix());
    glm::vec4 v = invProj * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 dir = glm::vec3(v) / v.w;  // view space, at the far plane
    // Scales the ray until its depth is p.z, which measures along the view axis and not along the
    // ray.
    glm::vec3 viewPoint = dir / dir.z * p.z;
    return glm::vec3(glm::inverse(viewMatrix()) * glm::vec4(viewPoint, 1.0f));
}

}  // namespace platform
