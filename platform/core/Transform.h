#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform {

class GameObject;
class Transform;

// The watched transforms that changed (themselves or one above them) since the list was last
// taken, each once, in the order of their first change. Physics reads it to visit only what moved.
class MovedTransforms {
  public:
    MovedTransforms() = default;
    MovedTransforms(const MovedTransforms&) = delete;
    MovedTransforms& operator=(const MovedTransforms&) = delete;
    ~MovedTransforms();

    // Hands the list over and starts a new one.
    std::vector<Transform*> take();

  private:
    friend class Transform;
    std::vector<Transform*> moved_;
};

// Placement of a scene object in its parent's space. World values are derived from the chain of
// parents on demand. Angles follow platform/math/Angles.h.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    GameObject& gameObject() const { return *owner_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // keepWorld: the object keeps its world placement (local values change); otherwise its
    // local values stay and it moves with the new parent.
    void setParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& child(int index) const;  // throws std::out_of_range
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "a/b/c" through children.
    Transform* find(std::string_view nameOrPath) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;
    int siblingIndex() const;

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;  // rotation only
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 transformVector(const glm::vec3& local) const;  // rotation and scale

    void translate(const glm::vec3& delta, bool worldSpace = false);
    // Rotates by Euler angles in local space (or world space).
    void rotate(const glm::vec3& degrees, bool worldSpace = false);
    void lookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // Grows whenever this transform or one above it changes; physics uses it to notice moves.
    // A change writes it down the subtree, so reading it costs nothing.
    uint64_t changeStamp() const { return worldStamp_; }
    // The newest stamp of any transform: while it stays the same, no transform has changed.
    static uint64_t latestStamp();

    // Puts this transform on `list` whenever it (or one above it) changes; watches are counted,
    // each watch is ended by one unwatch.
    void watchMoves(MovedTransforms& list);
    void unwatchMoves();

  private:
    friend class MovedTransforms;
    void touch();
    void passDown(uint64_t stamp);
    void unlist();
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    uint64_t worldStamp_ = 0;  // the newest stamp of this transform and those above it
    MovedTransforms* movedList_ = nullptr;
    int watchers_ = 0;
    bool listed_ = false;  // on movedList_ now
};

}  // namespace platform
