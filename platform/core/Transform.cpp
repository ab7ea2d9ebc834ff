/*
 * Places objects in a tree of transforms, each storing only its position, rotation and scale
 * relative to its parent. World values are worked out by recursing up the parents on each read,
 * and the world setters convert their argument to local values before storing it. A change ends in
 * touch(), which takes a new stamp from a counter shared by all transforms and writes it down the
 * whole subtree, queuing watched transforms on their MovedTransforms list on the way. Parent and
 * child links are raw pointers, so the destructor unhooks both sides.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/math/Angles.h"

namespace platform {
namespace {
// Starts at 0, so the first change gets stamp 1 and a worldStamp_ of 0 means never changed. It has
// no lock, so changes must not run on two threads at once.
uint64_t latest = 0;
uint64_t nextStamp() {
    return ++latest;
}
}  // namespace

uint64_t Transform::latestStamp() {
    return latest;
}

MovedTransforms::~MovedTransforms() {
    // With the flag cleared, a later unlist() does not reach into the destroyed list.
    for (Transform* t : moved_) t->listed_ = false;
}

std::vector<Transform*> MovedTransforms::take() {
    std::vector<Transform*> out = std::move(moved_);
    moved_.clear();
    // Without this reset passDown() would take these for still listed and not queue their next
    // change.
    for (Transform* t : out) t->listed_ = false;
    return out;
}

void Transform::watchMoves(MovedTransforms& list) {
    // A transform feeds one list at a time: naming another list moves it there, and the watch
    // count carries on.
    if (movedList_ != &list) {
        unlist();
        movedList_ = &list;
    }
    ++watchers_;
}

void Transform::unwatchMoves() {
    // With two watches, the first call leaves 1 and returns; the second reaches 0 and detaches the
    // list.
    if (watchers_ > 0 && --watchers_ > 0) return;
    unlist();
    movedList_ = nullptr;
}

void Transform::unlist() {
    if (listed_ && movedList_) std::erase(movedList_->moved_, this);
    listed_ = false;
}

Transform::~Transform() {
    unlist();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    // The children now stand where their local values put them in the world: they moved.
    for (Transform* c : children_) {
        c->parent_ = nullptr;
        c->touch();
    }
}

void Transform::touch() {
    // The new stamp is the newest of all, so it is the newest of every chain below too.
    passDown(nextStamp());
}

void Transform::passDown(uint64_t stamp) {
    worldStamp_ = stamp;
    if (movedList_ && !listed_) {
        listed_ = true;
        movedList_->moved_.push_back(this);
    }
    // Descends even if this transform was already listed, because the stamps below must still
    // advance.
    for (Transform* c : children_) c->passDown(stamp);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Checked before anything changes, so a throw leaves the tree as it was. A loop would make
    // every walk up the parents endless.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("a transform cannot become its own descendant");
    // Read while the old parent is still linked; after the switch they would be derived from the
    // new one.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPositionAndRotation(wp, wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
        // Divides by the size and multiplies by the sign, so mirrored parents work: world scale 6
        // under a parent scale of -2 gives 6 / 2 * -1 = -3. A parent axis of 0 gives 0 instead of
        // a division by zero.
        localScale_ = ws / glm::max(glm::abs(ps), glm::vec3(1e-9f)) * glm::sign(ps);
    }
    touch();
}

Transform& Transform::child(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range of " +
                                std::to_string(childCount()) + " children of '" + owner_->name + "'");
    return *children_[index];
}

// Takes one name per round, and the first child with that name wins; a later sibling of the same
// name is not tried if the rest of the path fails. An empty path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Walks up from this transform inclusive, so a transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    touch();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touch();
}
glm::vec3 Transform::localEulerAngles() const {
    return angles::toEuler(localRotation_);
}
void Transform::setLocalEulerAngles(const glm::vec3& d) {
    setLocalRotation(angles::fromEuler(d));
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}
glm::quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}
// Multiplies axis by axis and ignores rotations, so it is only approximate when a rotated child
// sits under a parent with uneven scale.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}
void Transform::setRotation(const glm::quat& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    touch();
}
// Either order would do, since both conversions depend only on the parent. Each setter takes its
// own stamp.
void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}
glm::vec3 Transform::eulerAngles() const {
    return angles::toEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& d) {
    setRotation(angles::fromEuler(d));
}

glm::vec3 Transform::forward() const {
    return rotation() * angles::kForward;
}
glm::vec3 Transform::right() const {
    return rotation() * angles::kRight;
}
glm::vec3 Transform::up() const {
    return rotation() * angles::kUp;
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}
glm::mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    const glm::vec3 local = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->transformPoint(local) : local;
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    // Undoes transformPoint() from the root down: first into the parent's space, then position,
    // rotation and scale in reverse order. Unrotated, with position x 1 and scale 2, a point at x
    // 5 gives (5 - 1) / 2 = 2.
    const glm::vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    return unrotated / glm::max(glm::abs(localScale_), glm::vec3(1e-9f)) * glm::sign(localScale_);
}
glm::vec3 Transform::transformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::transformVector(const glm::vec3& v) const {
    const glm::vec3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->transformVector(local) : local;
}

void Transform::translate(const glm::vec3& d, bool worldSpace) {
    // A local step is turned but not scaled, so (0, 0, 2) moves two world units forward whatever
    // the scale.
    setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::rotate(const glm::vec3& degrees, bool worldSpace) {
    const glm::quat r = angles::fromEuler(degrees);
    // Quaternion products apply the right factor first: on the left the turn is about world axes,
    // on the right about the object's own.
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(localRotation_ * r);
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - position();
    // A target at the transform's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) > 1e-6f) setRotation(angles::lookRotation(dir, up));
}

}  // namespace platform
