/*
 * Offers a paid refuel or repair while the player's car is inside the station's trigger. Entry
 * compares fuel or durability with the offer threshold and, if it is low, hands GameMaster's
 * button a shared action and a flag for whether the price can be paid; exit turns the same button
 * off. The trigger handlers neither fill nor charge: that waits until the action is called, which
 * works on static state and not on the station.
 */
#include "services/RefillStat.h"

#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "data/Wallet.h"
#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace loghaul {

using platform::Log;

namespace {

void pay(int price) {
    if (DataContainer::instance)
        Wallet(*DataContainer::instance).spend(price);
    else
        Log::error("RefillStat: no DataContainer to take the price from");
}

void play(const platform::Ref<platform::AudioSource>& sound) {
    if (platform::AudioSource* s = sound.get()) s->play();
}

// A missing DataContainer counts as being unable to pay; the offer itself does not depend on it.
bool canPay(int price) {
    return DataContainer::instance && Wallet(*DataContainer::instance).canAfford(price);
}

}  // namespace

platform::Ref<platform::AudioSource> RefillStat::refuelSound;
platform::Ref<platform::AudioSource> RefillStat::repairSound;

const std::function<void()>& RefillStat::refuelAction() {
    // Built on the first call and kept from then on, so the returned reference does not depend on
    // the station that handed it out.
    static const std::function<void()> action = [] {
        PlayerData::setFuel(PlayerData::MaxFuel);
        pay(refillValue);
        play(refuelSound);
    };
    return action;
}

const std::function<void()>& RefillStat::repairAction() {
    static const std::function<void()> action = [] {
        PlayerData::setDurability(PlayerData::MaxDurability);
        pay(repairValue);
        play(repairSound);
    };
    return action;
}

void RefillStat::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag(playerTag)) return;
    GameMaster* gm = GameMaster::instance;
    if (!gm) {
        Log::error("RefillStat: no GameMaster to show the station's button");
        return;
    }
    switch (carStat) {
        case CarStats::Fuel:
            // The comparison is strict, so a share exactly at the threshold gets no offer. canPay
            // is worked out here, on entry, and not again when the action runs.
            if (PlayerData::Fuel() / PlayerData::MaxFuel < kOfferThreshold)
                gm->SetFuelInteractionButton(true, "Refill", refuelAction(), canPay(refillValue), true);
            break;
        case CarStats::Breaking:
            if (PlayerData::Durability() / PlayerData::MaxDurability < kOfferThreshold)
                gm->SetRepairInteractionButton(true, "Repair", repairAction(), canPay(repairValue), true);
            break;
    }
}

void RefillStat::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject().compareTag(playerTag)) return;
    GameMaster* gm = GameMaster::instance;
    if (!gm) {
        Log::error("RefillStat: no GameMaster to hide the station's button");
        return;
    }
    // Runs whether or not entry made an offer, so a car that left with nothing shown still sends
    // the switch-off.
    switch (carStat) {
        case CarStats::Fuel:
            gm->SetFuelInteractionButton(false, "", nullptr, true, false);
            break;
        case CarStats::Breaking:
            gm->SetRepairInteractionButton(false, "", nullptr, true, false);
            break;
    }
}

}  // namespace loghaul
