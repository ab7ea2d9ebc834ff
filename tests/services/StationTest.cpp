/*
 * Moves fuel and repair trigger volumes onto and off a parked truck and checks the offer each
 * makes: when its button shows, what a press costs and when the button goes away. StationWorld
 * starts a freeride run with full levels and both buttons hidden; a test then sets levels or cash,
 * creates a station away from the truck and drives in or out. Physics reports entries and exits,
 * so frames must run after each move before its result is asserted. The levels are static in
 * PlayerData and outlive a world, so the constructor sets them afresh.
 */
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "data/PlayerData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/RefillStat.h"

using namespace loghaul;
using platform::GameObject;

namespace {

// A freeride run with stations: a station is a trigger volume the test moves onto the parked
// truck (the car drives in) and away again (the car drives out).
struct StationWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    // Bound through game, so it must stay declared after it: members are initialised in
    // declaration order.
    GameMaster& gm = *game.gm;

    StationWorld() {
        game.startFreeride(1);
        // With maxima of 100 a level reads directly as a percentage: 79.9 in a test means 79.9 %.
        PlayerData::MaxFuel = 100;
        PlayerData::MaxDurability = 100;
        PlayerData::setFuel(100);
        PlayerData::setDurability(100);
        fuelButton().setActive(false);
        repairButton().setActive(false);
    }
    GameObject& fuelButton() { return *gm.interactionButtonGO; }
    GameObject& repairButton() { return *gm.interactionRepairButtonGO; }
    platform::Button& button(GameObject& o) { return *o.getComponent<platform::Button>(); }
    std::string label(GameObject& o) { return o.getComponentInChildren<platform::Text>(true)->text; }

    // The test's stations are held by reference and checked alive before each use.
    platform::Ref<GameObject> station(CarStats kind, const std::string& name = "Station") {
        GameObject& o = game.scene().create(name);
        // Moved off before it gets its collider, so the frame run below cannot report the truck as
        // entering; driveIn is then the first entry.
        o.transform().setPosition(far());
        auto& box = o.addComponent<platform::BoxCollider>();
        box.setSize({14, 6, 14});
        box.setTrigger(true);
        o.addComponent<RefillStat>().carStat = kind;
        game.frames(1);
        return &o;
    }
    // Ground about 280 m off the truck, far from every station and delivery zone.
    glm::vec3 far() {
        // 200 m along both x and z is about 283 m in a straight line. It is measured from where
        // the truck stands now, so the spot shifts once the truck is parked elsewhere.
        const glm::vec3 p = game.truckGO->transform().position() + glm::vec3(200, 0, 200);
        return {p.x, game.groundAt(p.x, p.z), p.z};
    }
    void driveIn(const platform::Ref<GameObject>& station) {
        // A fatal assertion inside a helper returns from the helper only; the calling test carries
        // on after it.
        ASSERT_TRUE(station) << "the station is gone";
        station->transform().setPosition(game.truckGO->transform().position());
        game.frames(2);
    }
    void driveOut(const platform::Ref<GameObject>& station) {
        ASSERT_TRUE(station) << "the station is gone";
        station->transform().setPosition(far());
        game.frames(2);
    }
    // The truck parked 20 m up the depot yard: out of the depot's freeride delivery zone, which
    // takes in (destroys) any load that enters it.
    void leaveTheDepot() {
        const glm::vec3 p = game.yard() + content::forwardFromYaw(game.yardYaw()) * 20.0f;
        game.park(p.x, p.z, game.yardYaw());
        game.run(1);
    }
};

}  // namespace

TEST(StationTest, OfferBelowEightyPercent) {
    struct Case {
        CarStats kind;
        float level;
        bool offered;
    };
    // The limit is strict: exactly 80 gets no offer, 79.9 does. Both kinds are tried on each side
    // of it.
    for (const Case c :
         {Case{CarStats::Fuel, 80, false}, Case{CarStats::Fuel, 79.9f, true}, Case{CarStats::Fuel, 10, true},
          Case{CarStats::Fuel, 100, false}, Case{CarStats::Breaking, 80, false},
          Case{CarStats::Breaking, 79.9f, true}, Case{CarStats::Breaking, 0, true}}) {
        // A new world for each case, so no button state or level carries over from the one before.
        StationWorld w;
        const bool fuel = c.kind == CarStats::Fuel;
        if (fuel)
            PlayerData::setFuel(c.level);
        else
            PlayerData::setDurability(c.level);
        platform::Ref<GameObject> s = w.station(c.kind);
        w.driveIn(s);
        GameObject& shown = fuel ? w.fuelButton() : w.repairButton();
        GameObject& other = fuel ? w.repairButton() : w.fuelButton();
        EXPECT_EQ(shown.activeSelf(), c.offered) << c.level;
        EXPECT_FALSE(other.activeSelf());
        if (c.offered) {
            EXPECT_EQ(w.label(shown), fuel ? "Refill" : "Repair");
            EXPECT_TRUE((fuel ? w.gm.interactionSubTextGO : w.gm.interactionRepairSubTextGO)->activeSelf());
        }
    }
}

TEST(StationTest, FlatPriceAndGoldTestAtEntry) {
    struct Case {
        CarStats kind;
        float level;
        int gold;
        bool enabled;
    };
    // Levels 10 and 79 cost the same 100, so the price does not depend on the amount missing. 100
    // gold is just enough to enable the button, 99 is not.
    for (const Case c : {Case{CarStats::Fuel, 10, 100, true}, Case{CarStats::Fuel, 79, 100, true},
                         Case{CarStats::Fuel, 50, 99, false}, Case{CarStats::Breaking, 10, 350, true},
                         Case{CarStats::Breaking, 60, 99, false}}) {
        StationWorld w;
        const bool fuel = c.kind == CarStats::Fuel;
        fuel ? PlayerData::setFuel(c.level) : PlayerData::setDurability(c.level);
        w.game.data().userCash = c.gold;
        int fuelEvents = 0, durabilityEvents = 0;
        // Subscribed after the level was set above, so that change is not counted and the press
        // alone should give one event.
        PlayerData::FuelChanged.add([&] { ++fuelEvents; }, &w);
        PlayerData::DurabilityChanged.add([&] { ++durabilityEvents; }, &w);
        platform::Ref<GameObject> s = w.station(c.kind);
        w.driveIn(s);
        GameObject& b = fuel ? w.fuelButton() : w.repairButton();
        ASSERT_TRUE(b.activeSelf());
        EXPECT_EQ(w.button(b).interactable, c.enabled) << c.gold;
        // A press runs the action whatever the button's state says: fill up, pay 100, hide.
        w.button(b).onClick.raise();
        EXPECT_EQ(fuel ? PlayerData::Fuel() : PlayerData::Durability(), 100);
        // The balance may go below zero: the 99 gold cases end at -1.
        EXPECT_EQ(w.game.data().userCash, c.gold - 100);
        EXPECT_EQ(fuelEvents, fuel ? 1 : 0);
        EXPECT_EQ(durabilityEvents, fuel ? 0 : 1);
        EXPECT_FALSE(b.activeSelf());
        // The events are static and the lambdas refer to this pass's counters, so they are removed
        // before those counters go out of scope.
        PlayerData::FuelChanged.removeOwner(&w);
        PlayerData::DurabilityChanged.removeOwner(&w);
    }
}

TEST(StationTest, EveryStationHandsTheSameAction) {
    StationWorld w;
    PlayerData::setFuel(20);
    platform::Ref<GameObject> a = w.station(CarStats::Fuel, "A");
    w.driveIn(a);
    // Set after the entry, so the press must charge the balance of that moment: 300 - 100 = 200.
    w.game.data().userCash = 300;
    w.button(w.fuelButton()).onClick.raise();
    EXPECT_EQ(w.game.data().userCash, 200);
    // Compares addresses: each call must return the same object, and fuel and repair must have
    // separate ones.
    EXPECT_EQ(&RefillStat::refuelAction(), &RefillStat::refuelAction());
    EXPECT_NE(&RefillStat::refuelAction(), &RefillStat::repairAction());
}

TEST(StationTest, LeavingHidesOnlyThatKindOfButton) {
    StationWorld w;
    PlayerData::setFuel(30);
    PlayerData::setDurability(30);
    platform::Ref<GameObject> fuel = w.station(CarStats::Fuel, "Fuel");
    platform::Ref<GameObject> repair = w.station(CarStats::Breaking, "Repair");
    w.driveIn(fuel);
    // The truck now stands in both volumes at once, so each exit below can be checked against the
    // other kind's offer.
    w.driveIn(repair);
    ASSERT_TRUE(w.fuelButton().activeSelf());
    ASSERT_TRUE(w.repairButton().activeSelf());
    w.driveOut(fuel);
    EXPECT_FALSE(w.fuelButton().activeSelf());
    EXPECT_FALSE(w.gm.interactionSubTextGO->activeSelf());
    EXPECT_TRUE(w.repairButton().activeSelf());
    w.driveOut(repair);
    EXPECT_FALSE(w.repairButton().activeSelf());
    // Withdrawn: no handlers are left on the button.
    const int gold = w.game.data().userCash;
    // Raising the event directly works on a hidden button too; a leftover refuel handler would
    // take 100 gold.
    w.button(w.fuelButton()).onClick.raise();
    EXPECT_EQ(w.game.data().userCash, gold);
}

TEST(StationTest, OtherCollidersNeitherShowNorHide) {
    StationWorld w;
    PlayerData::setFuel(30);
    platform::Ref<GameObject> s = w.station(CarStats::Fuel);
    w.leaveTheDepot();
    // Held as a Ref so the checks below notice if the log is destroyed; otherwise a vanished log
    // could pass for one that had no effect.
    platform::Ref<GameObject> log = &w.game.dropLog(w.far() + glm::vec3(0, 1, 0));
    w.game.frames(3);
    ASSERT_TRUE(log);
    EXPECT_FALSE(w.fuelButton().activeSelf());
    // The car's offer stays up while a log comes and goes.
    w.driveIn(s);
    ASSERT_TRUE(w.fuelButton().activeSelf());
    ASSERT_TRUE(log);
    // 3 m sideways and 2 m up is inside the 14 x 6 x 14 box, which reaches 7, 3 and 7 m from its
    // centre.
    log->transform().setPosition(s->transform().position() + glm::vec3(3, 2, 0));
    w.game.frames(3);
    ASSERT_TRUE(log) << "the log came into the station";
    log->transform().setPosition(w.far() + glm::vec3(40, 1, 0));
    w.game.frames(3);
    ASSERT_TRUE(log) << "the log left the station";
    EXPECT_TRUE(w.fuelButton().activeSelf());
}
