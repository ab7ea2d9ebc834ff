#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ShippedGame.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "services/RescueCheckPoint.h"
#include "services/RescueLogic.h"
#include "services/RescueMaster.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using platform::GameObject;

namespace {

// The shipped game with its rescue service, the truck standing in the depot yard: rescue points are
// trigger volumes the test puts around the parked truck, logs lie on the truck's own load bed.
struct RescueWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    RescueMaster& rescue = *RescueMaster::instance;

    RescueWorld() {
        game.run(1);  // the truck settles on its wheels
    }
    platform::Scene& scene() { return game.scene(); }
    glm::vec3 carPos() { return game.truckGO->transform().position(); }
    glm::quat carRot() { return game.truckGO->transform().rotation(); }
    // The centre of the load bed's box (where the rescue's bed query looks) for the car where it
    // stands now. The bed is turned a quarter on the car: its box's X is the car's length.
    glm::vec3 queryCentre() {
        const platform::BoxCollider& box = *game.loadBed->getComponent<platform::BoxCollider>();
        return game.loadBed->transform().transformPoint(box.center());
    }
    // A point just above the bed's floor, `across` to the car's right and `along` to its front of
    // the bed's middle.
    glm::vec3 onBed(float across, float along, float height = 0) {
        const platform::Transform& car = game.truckGO->transform();
        return game.loadBed->transform().position() + car.right() * across + car.forward() * along +
               car.up() * height;
    }

    // A rescue point around the truck: its entry is reported after the next physics step.
    GameObject& rescuePoint(const std::string& name) {
        GameObject& o = scene().create(name);
        auto& box = o.addComponent<platform::BoxCollider>();
        box.setSize({12, 6, 12});
        box.setTrigger(true);
        o.addComponent<RescueCheckPoint>();
        o.transform().setPosition(carPos());
        return o;
    }
    void leave(GameObject& point) { scene().destroy(point); }

    // A loose log (a bare cargo body, 1.2 m long) at a pose.
    GameObject& log(const glm::vec3& at, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        GameObject& o = scene().create("Log");
        o.tag = "Cargo";
        o.addComponent<platform::BoxCollider>().setSize({0.4f, 0.4f, 1.2f});
        o.addComponent<platform::Rigidbody>().setMass(200);
        o.transform().setPositionAndRotation(at, rotation);
        return o;
    }
    // A log lying on the bed, along the car, `across` to the right of the bed's middle.
    GameObject& bedLog(float across, float along = 0) { return log(onBed(across, along, 0.25f), carRot()); }
    // A point on open ground of the yard, `metres` ahead of the depot's spawn point.
    glm::vec3 yardGround(float metres, float height = 1) {
        const glm::vec3 p = game.yard() + content::forwardFromYaw(game.yardYaw()) * metres;
        return {p.x, game.groundAt(p.x, p.z) + height, p.z};
    }
    // Parks the truck at a pose and lets it settle.
    void park(const glm::vec3& at, float yaw) {
        game.teleport(at, platform::angles::fromEuler({0, yaw, 0}));
        game.truckBody().setVelocity(glm::vec3(0));
        game.run(1);
    }
};

bool samePose(GameObject& o, const glm::vec3& p, const glm::quat& q) {
    return o.transform().position() == p && o.transform().rotation() == q;
}

}  // namespace

TEST(RescueTest, RecordStartsEmptyAndClears) {
    RescueWorld w;
    const RespawnInfo& info = w.rescue.respInfo;
    EXPECT_FALSE(info.canSpawn);
    EXPECT_EQ(info.playerPos, glm::vec3(0));
    EXPECT_EQ(info.playerRot, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(info.logsInfo.empty());
    EXPECT_EQ(w.rescue.rescuePrice, 200);

    w.rescuePoint("A");
    w.game.frames(2);
    ASSERT_TRUE(info.canSpawn);
    const auto* list = &w.rescue.respInfo.logsInfo;
    w.rescue.respInfo.ClearInfo();
    EXPECT_FALSE(info.canSpawn);
    EXPECT_EQ(info.playerPos, glm::vec3(0));
    EXPECT_EQ(info.trailerPos, glm::vec3(0));
    EXPECT_EQ(info.trailerRot, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&info.logsInfo, list);  // the same list, emptied
}

TEST(RescueTest, RescuePointRecordsCarTrailerAndLogs) {
    RescueWorld w;
    GameObject& l1 = w.bedLog(-0.6f);
    GameObject& l2 = w.bedLog(0.6f);
    w.game.run(1);
    // On the bed too, but not cargo.
    GameObject& notCargo = w.bedLog(0, 0.0f);
    notCargo.tag = "Untagged";
    notCargo.transform().setPosition(w.onBed(0, 0, 0.65f));
    const glm::vec3 p = w.carPos();
    const glm::quat q = w.carRot();
    const glm::vec3 p1 = l1.transform().position(), p2 = l2.transform().position();

    GameObject& a = w.rescuePoint("A");
    w.game.frames(1);
    const RespawnInfo& info = w.rescue.respInfo;
    ASSERT_TRUE(info.canSpawn);
    // The car stood still for the step that reported the entry.
    EXPECT_NEAR(glm::distance(info.playerPos, p), 0, 0.01f);
    EXPECT_NEAR(platform::angles::angleBetween(info.playerRot, q), 0, 0.1f);
    EXPECT_EQ(info.trailerPos, w.game.trailerGO->transform().localPosition());
    EXPECT_EQ(info.trailerRot, w.game.trailerGO->transform().localRotation());
    ASSERT_EQ(info.logsInfo.size(), 2u);
    std::vector<GameObject*> seen{info.logsInfo[0].logGO.get(), info.logsInfo[1].logGO.get()};
    EXPECT_NE(std::find(seen.begin(), seen.end(), &l1), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &l2), seen.end());
    for (const auto& rec : info.logsInfo) {
        const glm::vec3 was = rec.logGO.get() == &l1 ? p1 : p2;
        EXPECT_NEAR(glm::distance(rec.logPos, was), 0, 0.01f);
    }

    // Entering again appends the same logs again.
    w.leave(a);
    w.game.frames(2);
    w.rescuePoint("A again");
    w.game.frames(1);
    EXPECT_EQ(info.logsInfo.size(), 4u);
}

TEST(RescueTest, TowBackAfterTwoPointsPutsLogsAtTheirLatestRecord) {
    RescueWorld w;
    std::vector<GameObject*> logs;
    for (float dx : {-0.8f, 0.0f, 0.8f}) logs.push_back(&w.bedLog(dx));
    w.game.run(1);

    GameObject& pointA = w.rescuePoint("A");
    w.game.frames(1);
    ASSERT_EQ(w.rescue.respInfo.logsInfo.size(), 3u);
    std::vector<glm::vec3> atA;
    for (GameObject* l : logs) atA.push_back(l->transform().position());
    w.leave(pointA);

    // The third log is lost on the way; the other two ride to B, further along the yard and
    // turned a quarter.
    logs[2]->transform().setPosition(w.yardGround(-12));
    const glm::vec3 b = w.yardGround(16, 0);
    w.game.park(b.x, b.z, w.game.yardYaw() + 90);
    w.game.run(1);
    const glm::quat across = w.carRot();
    logs[0]->transform().setPositionAndRotation(w.onBed(0, -0.7f, 0.25f),
                                                across * platform::angles::fromEuler({0, 30, 0}));
    logs[1]->transform().setPositionAndRotation(w.onBed(0, 0.7f, 0.25f),
                                                across * platform::angles::fromEuler({0, 60, 0}));
    w.game.run(1);
    const glm::vec3 carB = w.carPos();
    const glm::quat rotB = w.carRot();
    w.rescuePoint("B");
    w.game.frames(1);
    const RespawnInfo& info = w.rescue.respInfo;
    ASSERT_EQ(info.logsInfo.size(), 5u);
    const RespawnInfo::LogsInfo& b0 = info.logsInfo[3];
    const RespawnInfo::LogsInfo& b1 = info.logsInfo[4];
    // The truck stays parked under the trigger; move everything away before calling.
    w.game.teleport(w.yardGround(-30, 1.5f));
    for (GameObject* l : logs) l->transform().setPosition(w.yardGround(-45));

    auto& vc = *w.game.truck;
    vc.currentGear = 2;
    vc.changingGear = true;
    vc.steerInput = 0.7f;
    UIMaster::current().gearBoxScrollbar->setValueWithoutNotify(1);
    const glm::vec3 velocity = w.game.truckBody().velocity();
    w.rescue.RespawnPlayer();

    EXPECT_EQ(w.scene().engine().time().timeScale, 1);
    EXPECT_NEAR(glm::distance(w.carPos(), carB), 0, 0.01f);
    EXPECT_NEAR(platform::angles::angleBetween(w.carRot(), rotB), 0, 0.1f);
    EXPECT_TRUE(samePose(*w.game.truckGO, info.playerPos, info.playerRot));
    EXPECT_EQ(w.game.trailerGO->transform().localPosition(), info.trailerPos);
    EXPECT_EQ(vc.currentGear, 0);
    EXPECT_FALSE(vc.changingGear);
    EXPECT_EQ(vc.steerInput, 0);
    EXPECT_EQ(UIMaster::current().gearBoxScrollbar->value(), 0);
    EXPECT_EQ(w.game.truckBody().velocity(), velocity);  // only the pose is reset
    // Logs 1 and 2 end at B (their later records), the lost one back at A.
    for (int k = 0; k < 2; ++k) {
        const RespawnInfo::LogsInfo& rec = k == 0 ? b0 : b1;
        ASSERT_EQ(rec.logGO.get(), logs[k]) << k;
        // Carried by the bed, a log's world pose is kept through the bed's: equal to rounding.
        EXPECT_NEAR(glm::distance(logs[k]->transform().position(), rec.logPos), 0, 1e-4f) << k;
        EXPECT_NEAR(platform::angles::angleBetween(logs[k]->transform().rotation(), rec.logRot), 0, 0.01f)
            << k;
        EXPECT_GT(glm::distance(logs[k]->transform().position(), atA[k]), 10) << k;
    }
    EXPECT_EQ(logs[2]->transform().position(), atA[2]);
}

TEST(RescueTest, InactiveLogStaysAndDestroyedLogIsSkipped) {
    RescueWorld w;
    std::vector<GameObject*> logs;
    for (float dx : {-0.8f, 0.0f, 0.8f}) logs.push_back(&w.bedLog(dx));
    w.game.run(1);
    w.rescuePoint("A");
    w.game.frames(1);
    ASSERT_EQ(w.rescue.respInfo.logsInfo.size(), 3u);
    std::vector<glm::vec3> recorded;
    for (const auto& rec : w.rescue.respInfo.logsInfo) recorded.push_back(rec.logPos);

    const glm::vec3 away = w.yardGround(20, 2);
    for (GameObject* l : logs) l->transform().setPosition(away);
    GameObject* inactive = w.rescue.respInfo.logsInfo[0].logGO.get();
    GameObject* gone = w.rescue.respInfo.logsInfo[1].logGO.get();
    GameObject* kept = w.rescue.respInfo.logsInfo[2].logGO.get();
    inactive->setActive(false);
    w.scene().destroyNow(*gone);

    w.rescue.RespawnPlayer();
    EXPECT_EQ(inactive->transform().position(), away);
    EXPECT_EQ(kept->transform().position(), recorded[2]);
    EXPECT_EQ(w.scene().engine().time().timeScale, 1);
    EXPECT_EQ(w.rescue.respInfo.logsInfo.size(), 3u);  // records are kept
}

TEST(RescueTest, LoadBedBoxTurnsWithTheCarAtAnyYaw) {
    // The bed's box is 2.4 m wide and 4 m long, its long side the car's length. At 45 degrees a box
    // left in world axes would catch the probes just beside the bed and miss those near its ends.
    for (const float yaw : {0.0f, 30.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 315.0f}) {
        RescueWorld w;
        w.park(w.carPos(), yaw);
        const glm::vec3 centre = w.queryCentre();
        const glm::vec3 half = w.game.loadBed->getComponent<platform::BoxCollider>()->size() * 0.5f;
        const float halfLength = half.x, halfWidth = half.z, halfHeight = half.y;
        ASSERT_GT(halfLength, halfWidth + 0.5f) << "the bed's box is turned a quarter on the car";
        const platform::Transform& car = w.game.truckGO->transform();
        const glm::vec3 right = car.right(), forward = car.forward();
        auto probe = [&](const glm::vec3& at) -> GameObject& {
            GameObject& o = w.scene().create("Probe");
            o.tag = "Cargo";
            o.addComponent<platform::BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
            o.transform().setPosition(at);
            return o;
        };
        struct Probe {
            GameObject& o;
            bool onBed;
        };
        const Probe probes[] = {
            {probe(centre + right * (halfWidth - 0.2f)), true},
            {probe(centre - right * (halfWidth - 0.2f)), true},
            {probe(centre + forward * (halfLength - 0.2f)), true},
            {probe(centre - forward * (halfLength - 0.2f)), true},
            {probe(centre + right * (halfWidth + 0.3f)), false},
            {probe(centre - right * (halfWidth + 0.3f)), false},
            {probe(centre + forward * (halfLength + 0.3f)), false},
            {probe(centre - forward * (halfLength + 0.3f)), false},
            {probe(centre + car.up() * (halfHeight + 0.2f)), false},
        };
        w.rescue.AddPlayerPosintion();
        auto recorded = [&](GameObject& o) {
            for (const auto& rec : w.rescue.respInfo.logsInfo)
                if (rec.logGO.get() == &o) return true;
            return false;
        };
        for (size_t k = 0; k < std::size(probes); ++k)
            EXPECT_EQ(recorded(probes[k].o), probes[k].onBed) << "yaw " << yaw << ", probe " << k;
    }
}

TEST(RescueTest, NoRecordMeansNothingMoves) {
    RescueWorld w;
    const glm::vec3 p = w.carPos();
    w.rescue.RespawnPlayer();
    EXPECT_EQ(w.carPos(), p);
    EXPECT_EQ(w.scene().engine().time().timeScale, 1);
}

TEST(RescueTest, PopupPricesPausesAndResumes) {
    RescueWorld w;
    auto& popup = w.scene().create("RescuePopup");
    popup.setActive(false);
    auto& price = w.scene().create("Price").addComponent<platform::Text>();
    w.rescue.rescuePopup = &popup;
    w.rescue.rescuePriceText = &price;
    auto& time = w.scene().engine().time();

    w.rescue.ShowPopup();
    EXPECT_EQ(price.text, "200");
    EXPECT_TRUE(popup.activeSelf());
    EXPECT_EQ(time.timeScale, 0);
    w.rescue.CancelBtnClick();
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_EQ(time.timeScale, 1);

    // The call takes the price without a balance test, also with nothing recorded.
    w.game.data().userCash = 150;
    const glm::vec3 p = w.carPos();
    w.rescue.ShowPopup();
    w.rescue.CallBtnClick();
    EXPECT_EQ(w.game.data().userCash, -50);
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_EQ(time.timeScale, 1);
    EXPECT_EQ(w.carPos(), p);
}

TEST(RescueTest, RescueLogicEnablesItsButtonFrom200Gold) {
    struct Case {
        int gold;
        bool enabled;
    };
    for (const Case c : {Case{199, false}, Case{200, true}, Case{5000, true}, Case{-10, false}}) {
        RescueWorld w;
        w.game.data().userCash = c.gold;
        auto& buttonGO = w.scene().create("CallButton");
        auto& button = buttonGO.addComponent<platform::Button>();
        auto& holder = w.scene().create("RescueLogic");
        holder.setActive(false);
        auto& logic = holder.addComponent<RescueLogic>();
        logic.callButton = &button;
        holder.setActive(true);
        EXPECT_EQ(button.interactable, c.enabled) << c.gold;
        logic.PayForRescue();
        EXPECT_EQ(w.game.data().userCash, c.gold - 200);
    }
}
