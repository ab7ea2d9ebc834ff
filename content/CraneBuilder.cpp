#include <string>

#include "content/ContentNames.h"
#include "content/MeshBuilder.h"
#include "content/TruckBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"

namespace loghaul::content {

using namespace platform;

namespace {

const glm::vec4 kPaint(0.88f, 0.64f, 0.10f, 1), kDark(0.20f, 0.20f, 0.21f, 1), kRod(0.75f, 0.77f, 0.80f, 1);

GameObject& joint(Scene& scene, Transform& parent, const std::string& name, const glm::vec3& at,
                  MeshBuilder& look) {
    GameObject& o = scene.create(name, &parent);
    o.layer = layers::Vehicle;
    o.transform().setLocalPosition(at);
    o.addComponent<MeshRenderer>(look.build(name));
    look.clear();
    return o;
}

void boxCollider(GameObject& o, const glm::vec3& centre, const glm::vec3& size) {
    auto& c = o.addComponent<BoxCollider>();
    c.setCenter(centre);
    c.setSize(size);
    c.friction = 1.0f;
}

}  // namespace

CraneRig CraneBuilder::build(Scene& scene, Transform& car, const glm::vec3& mount) {
    CraneRig rig;
    MeshBuilder b;
    const float l1 = kBoom1Length, l2 = kBoom2Length, lj = kJawLength;

    // The pillar, fixed to the chassis.
    b.cylinder(MeshBuilder::place({0, 0, 0}), 0.36f, 0.62f, 10, kDark);
    GameObject& root = joint(scene, car, names::Crane, mount, b);

    // Slewing base: the turret turns about its vertical.
    b.cylinder(MeshBuilder::place({0, 0, 0}), 0.48f, 0.4f, 12, kPaint);
    b.box(MeshBuilder::place({0, 0.55f, 0}), {0.5f, 0.5f, 0.6f}, kPaint);
    GameObject& base = joint(scene, root.transform(), "CraneBase", {0, 0.62f, 0}, b);

    // First boom: up from its pivot, with its lifting cylinder.
    b.box(MeshBuilder::place({0, l1 / 2, 0}), {0.32f, l1, 0.36f}, kPaint);
    b.cylinder(MeshBuilder::place({0, 0.2f, 0.3f}, glm::vec3(-8, 0, 0)), 0.07f, l1 * 0.7f, 8, kRod);
    GameObject& boom1 = joint(scene, base.transform(), "Boom1", {0, 0.6f, 0}, b);

    // Second boom: at the first one's tip, reaching back (its local -Z) over the bed.
    b.box(MeshBuilder::place({0, 0, -l2 / 2}), {0.26f, 0.3f, l2}, kPaint);
    b.box(MeshBuilder::place({0, 0, 0}), {0.4f, 0.4f, 0.4f}, kDark);
    b.cylinder(MeshBuilder::place({0, 0.22f, -0.2f}, glm::vec3(-90, 0, 0)), 0.06f, l2 * 0.55f, 8, kRod);
    GameObject& boom2 = joint(scene, boom1.transform(), "Boom2", {0, l1, 0}, b);

    // Rotator, hanging from the tip; the jaws hang from it.
    b.cylinder(MeshBuilder::place({0, -0.45f, 0}), 0.13f, 0.45f, 8, kDark);
    b.box(MeshBuilder::place({0, -0.55f, 0}), {0.9f, 0.12f, 0.34f}, kDark);
    GameObject& rotator = joint(scene, boom2.transform(), "Rotator", {0, 0, -l2}, b);

    // Two jaws facing each other across the rotator's Z; each hooks inward at its tip. The rest
    // pose (open) is the crane's working rest: top +30, bottom -34 degrees of pitch.
    auto jaw = [&](const std::string& name, float side, float restPitch) -> GameObject& {
        b.box(MeshBuilder::place({0, -lj / 2, 0}), {0.8f, lj, 0.1f}, kPaint);
        b.box(MeshBuilder::place({0, -lj + 0.05f, -side * 0.13f}), {0.8f, 0.1f, 0.3f}, kPaint);
        GameObject& o = joint(scene, rotator.transform(), name, {0, -0.6f, side * 0.14f}, b);
        boxCollider(o, {0, -lj / 2, 0}, {0.8f, lj, 0.1f});
        GameObject& hook = scene.create(name + "Hook", &o.transform());
        hook.layer = layers::Vehicle;
        boxCollider(hook, {0, -lj + 0.05f, -side * 0.13f}, {0.8f, 0.1f, 0.3f});
        o.transform().setLocalEulerAngles({restPitch, 0, 0});
        return o;
    };
    GameObject& top = jaw("JawTop", -1, 30);
    GameObject& bottom = jaw("JawBottom", 1, -34);

    rig.root = &root;
    rig.base = &base;
    rig.boom1 = &boom1;
    rig.boom2 = &boom2;
    rig.rotator = &rotator;
    rig.jawTop = &top;
    rig.jawBottom = &bottom;
    return rig;
}

}  // namespace loghaul::content
