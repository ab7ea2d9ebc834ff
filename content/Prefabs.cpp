/*
 * Makes the cargo the truck hauls: logs and barrels as separate physics bodies, each with a
 * renderer, a collider and a mass. The meshes are built on first use and shared by every copy.
 * Loads are returned as a name with a function that builds the objects under a given parent when
 * it is called, so asking for a prefab creates nothing in the scene.
 */
#include "content/Prefabs.h"

#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "content/MeshBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul::content {

using namespace platform;

namespace {

const std::shared_ptr<Mesh>& logMesh() {
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshBuilder b;
        const float l = Prefabs::kLogLength, r = Prefabs::kLogRadius;
        // Along X: bark, with the cut ends showing pale wood.
        b.cylinder(MeshBuilder::place({-l / 2, 0, 0}, glm::vec3(0, 0, -90)), r, l, 9,
                   {0.40f, 0.28f, 0.18f, 1});
        // The pale core is thinner than the bark but sticks out 0.01 at each end. With ends at the
        // same depth the two discs would fight for the same pixels. A log of length 4 has bark
        // from -2 to 2 and core from -2.01 to 2.01.
        b.cylinder(MeshBuilder::place({-l / 2 - 0.01f, 0, 0}, glm::vec3(0, 0, -90)), r * 0.85f, l + 0.02f, 9,
                   {0.83f, 0.68f, 0.45f, 1});
        return b.build("Log");
    }();
    return mesh;
}

const std::shared_ptr<Mesh>& barrelMesh(int colour) {
    static const std::shared_ptr<Mesh> meshes[2] = {
        [] {
            MeshBuilder b;
            // A cylinder grows up from its base, so starting half a height down centres the barrel
            // on its object's origin, in line with a collider that is given no offset.
            b.cylinder(MeshBuilder::place({0, -Prefabs::kBarrelHeight / 2, 0}), Prefabs::kBarrelRadius,
                       Prefabs::kBarrelHeight, 12, {0.15f, 0.32f, 0.62f, 1});
            return b.build("BarrelBlue");
        }(),
        [] {
            MeshBuilder b;
            b.cylinder(MeshBuilder::place({0, -Prefabs::kBarrelHeight / 2, 0}), Prefabs::kBarrelRadius,
                       Prefabs::kBarrelHeight, 12, {0.70f, 0.18f, 0.12f, 1});
            return b.build("BarrelRed");
        }()};
    // Only the lowest bit counts, so any number will do: even ones are blue, odd ones red.
    return meshes[colour & 1];
}

// Gives the tag and layer that mark an object as cargo. Both the load's root and each piece in it
// go through here.
GameObject& cargoRoot(Scene& scene, Transform* parent, const std::string& name) {
    GameObject& o = scene.create(name, parent);
    o.tag = tags::Cargo;
    o.layer = layers::Cargo;
    return o;
}

}  // namespace

GameObject& Prefabs::makeLog(Scene& scene, Transform* parent, const glm::vec3& at, const std::string& name) {
    GameObject& log = cargoRoot(scene, parent, name);
    log.transform().setLocalPosition(at);
    log.addComponent<MeshRenderer>(logMesh());
    auto& c = log.addComponent<CylinderCollider>();
    // Axis 0 is X, the way the log mesh lies.
    c.setDirection(0);
    c.setRadius(kLogRadius);
    c.setHeight(kLogLength);
    c.friction = 0.8f;
    // Bark and soft ground: a log lies still on a slope of up to about 12 degrees.
    c.rollingResistance = 0.04f;
    auto& rb = log.addComponent<Rigidbody>();
    rb.setMass(kLogMass);
    rb.setAngularDrag(0.3f);
    return log;
}

Prefab Prefabs::logLoad() {
    return {"LogsLoad", [](Scene& scene, Transform* parent) -> GameObject& {
                GameObject& load = cargoRoot(scene, parent, "LogsLoad");
                const int rows[3] = {4, 3, 2};
                // Spacing between log centres: one diameter plus a 0.02 gap, so that neighbours do
                // not start out overlapping.
                const float d = 2 * kLogRadius + 0.02f;
                int n = 0;
                for (int row = 0; row < 3; ++row)
                    for (int k = 0; k < rows[row]; ++k) {
                        // Centres each row on z = 0. Four logs sit at -1.5, -0.5, 0.5 and 1.5
                        // times d and three at -1, 0 and 1, so each upper log rests over a gap.
                        const float z = (k - (rows[row] - 1) / 2.0f) * d;
                        // 0.87 is about half the square root of 3, the row height of closely
                        // stacked circles. With a radius of 0.2, d is 0.42 and the rows lie at
                        // about 0.22, 0.59 and 0.95.
                        const float y = kLogRadius + 0.02f + row * d * 0.87f;
                        makeLog(scene, &load.transform(), {0, y, z}, "Log" + std::to_string(++n));
                    }
                return load;
            }};
}

Prefab Prefabs::barrelLoad() {
    return {"BarrelsLoad", [](Scene& scene, Transform* parent) -> GameObject& {
                GameObject& load = cargoRoot(scene, parent, "BarrelsLoad");
                int n = 0;
                for (int along = 0; along < 4; ++along)
                    for (int across = 0; across < 3; ++across) {
                        GameObject& b = cargoRoot(scene, &load.transform(), "Barrel" + std::to_string(++n));
                        // Four by three, centred on the root: x runs from -1.35 to 1.35 and z from
                        // -0.7 to 0.7, with each barrel's bottom 0.02 above the root.
                        b.transform().setLocalPosition(
                            {(along - 1.5f) * 0.9f, kBarrelHeight / 2 + 0.02f, (across - 1.0f) * 0.7f});
                        // n has already been raised, so Barrel1 is red and Barrel2 blue. With
                        // three to a row the next row starts on the other colour, giving a
                        // chequered load.
                        b.addComponent<MeshRenderer>(barrelMesh(n));
                        auto& c = b.addComponent<CylinderCollider>();
                        c.setRadius(kBarrelRadius);
                        c.setHeight(kBarrelHeight);
                        c.friction = 0.7f;
                        b.addComponent<Rigidbody>().setMass(kBarrelMass);
                    }
                return load;
            }};
}

Prefab Prefabs::freerideLog() {
    return {"FreerideLog", [](Scene& scene, Transform* parent) -> GameObject& {
                // The log itself is the root here, with no load object around it, and it starts at
                // its parent's origin.
                return makeLog(scene, parent, glm::vec3(0), "FreerideLog");
            }};
}

}  // namespace loghaul::content
