#include <gtest/gtest.h>

#include <string>

#include "content/ContentNames.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Scene.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "services/RescueMaster.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using platform::GameObject;

namespace {

// The shipped game in freeride, where the rescue service works.
struct RescueWorld : test::ShippedGame {
    RescueWorld() {
        run(0.2f);
        startFreeride(3.0f);
    }
    // A small "Cargo" box at a point of the load bed's own space.
    GameObject& probe(const std::string& name, const glm::vec3& bedLocal) {
        const platform::Transform& bed = loadBed->transform();
        GameObject& o = engine.scene().create(name);
        o.tag = content::tags::Cargo;
        o.layer = content::layers::Cargo;
        o.addComponent<platform::BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
        o.transform().setPosition(bed.transformPoint(bedLocal));
        return o;
    }
    bool recorded(const GameObject& o) {
        for (const auto& rec : RescueMaster::current().respInfo.logsInfo)
            if (rec.logGO.get() == &o) return true;
        return false;
    }
};

}  // namespace

// The real truck at a rescue point, turned every way: what lies in the load bed's box is recorded,
// what lies just beside or beyond the bed is not.
TEST(RescueLoadBed, RecordsWhatLiesOnTheTrucksBedAtAnyHeading) {
    RescueWorld w;
    ASSERT_TRUE(RescueMaster::instance);
    const auto* box = w.loadBed->getComponent<platform::BoxCollider>();
    ASSERT_TRUE(box);
    const glm::vec3 c = box->center(), h = box->size() * 0.5f;
    platform::Transform& car = w.truckGO->transform();
    const glm::vec3 at = car.position();
    for (const float yaw : {0.0f, 45.0f, 90.0f, 180.0f, 270.0f, 315.0f}) {
        SCOPED_TRACE(yaw);
        car.setPositionAndRotation(at, platform::angles::fromEuler({0, yaw, 0}));
        RescueMaster::current().respInfo.ClearInfo();
        struct Probe {
            const char* name;
            glm::vec3 local;
            bool onBed;
        };
        const float in = 0.8f, out = 1.15f;  // of the half extents
        const Probe probes[] = {
            {"Middle", c, true},
            {"FrontLeft", c + h * glm::vec3(-in, 0, -in), true},
            {"FrontRight", c + h * glm::vec3(-in, 0, in), true},
            {"BackLeft", c + h * glm::vec3(in, -in, -in), true},
            {"BackRight", c + h * glm::vec3(in, in, in), true},
            {"BesideLeft", c + h * glm::vec3(0, 0, -out), false},
            {"BesideRight", c + h * glm::vec3(0, 0, out), false},
            {"BeyondBack", c + h * glm::vec3(out, 0, 0), false},
            {"Above", c + h * glm::vec3(0, out, 0), false},
        };
        std::vector<GameObject*> made;
        for (const Probe& p : probes) made.push_back(&w.probe(p.name, p.local));
        RescueMaster::current().AddPlayerPosintion();
        for (size_t k = 0; k < made.size(); ++k)
            EXPECT_EQ(w.recorded(*made[k]), probes[k].onBed) << probes[k].name;
        for (GameObject* o : made) w.engine.scene().destroy(*o);
        w.frames(1);
    }
}
