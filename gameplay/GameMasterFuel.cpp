// The service buttons, gold, the freeride save and the rescue button.
#include "gameplay/GameMaster.h"

#include <limits>

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "data/DataSerializer.h"
#include "data/PlayerData.h"
#include "data/SettingsKeys.h"
#include "gameplay/CheckPoint.h"
#include "outreach/QVAdsManager.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace loghaul {

// Each call takes a flat 20 points off the current durability, so 100 becomes 80.
void GameMaster::GetDamage() {
    PlayerData::setDurability(PlayerData::Durability() - 20);
}

// Shared set-up for the fuel and repair buttons, called again whenever what the button offers
// changes. It rewrites visibility, label and click listeners as a whole, so nothing from the
// previous offer stays behind.
void GameMaster::setInteractionButton(platform::GameObject& buttonGO, platform::GameObject* subTextGO,
                                      platform::Button& button, platform::Text& label, bool setActive,
                                      const std::string& text, Action action, bool interactible,
                                      bool setActiveSubtext) {
    // Tested before anything is touched: a missing sub-text throws with the button still in its
    // earlier state.
    if (!subTextGO)
        throw platform::MissingObjectError("service button '" + buttonGO.name + "' has no sub-text");
    subTextGO->setActive(setActiveSubtext);
    buttonGO.setActive(setActive);
    button.interactable = interactible;
    label.text = text;
    // Without the clear, listeners would pile up over repeated set-ups and one click would also
    // run the actions of earlier offers.
    button.onClick.clear();
    // The service is added ahead of the save below, so that the profile written on the click
    // includes what the service changed. An empty action adds no listener.
    if (action) button.onClick.add(std::move(action));
    if (setActive) {
        // The listener outlives this call, so it holds a Ref and tests it before hiding the
        // button. A button set up as inactive gets no hide-and-save listener.
        platform::Ref<platform::GameObject> go(buttonGO);
        button.onClick.add([go] {
            if (go) go->setActive(false);
            try {
                PlayerData::current().SaveData();
            } catch (const SerializationError& e) {
                // The player is told (SaveProblems); the profile stays in memory for the next save.
                platform::Log::error(std::string("profile not saved after the service: ") + e.what());
            }
        });
    }
}

void GameMaster::SetFuelInteractionButton(bool setActive, const std::string& text, Action action,
                                          bool interactible, bool setActiveSubtext) {
    setInteractionButton(*interactionButtonGO, interactionSubTextGO.get(), *interactionButton,
                         *interactionButtonText, setActive, text, std::move(action), interactible,
                         setActiveSubtext);
}

void GameMaster::SetRepairInteractionButton(bool setActive, const std::string& text, Action action,
                                            bool interactible, bool setActiveSubtext) {
    setInteractionButton(*interactionRepairButtonGO, interactionRepairSubTextGO.get(),
                         *interactionRepairButton, *interactionRepairButtonText, setActive, text,
                         std::move(action), interactible, setActiveSubtext);
}

// Only asks for the rewarded ad, and does nothing when none is available. The gold itself is
// earned in AdsShown.
void GameMaster::AddGold() {
    if (QVAdsManager::IsAvailableRewarded()) QVAdsManager::Instance->ShowRewarded();
}

void GameMaster::AdsShown() {
    platform::Settings& s = platform::Settings::shared();
    // The 500 gold and the current durability are handled in one batch rather than as separate
    // writes.
    s.batch([&] {
        Wallet(DataContainer::current()).earn(500);
        s.setFloat(SettingsKeys::Durability, PlayerData::Durability());
    });
}

void GameMaster::SavePlayer() {
    platform::Settings& s = platform::Settings::shared();
    const platform::Transform& t = playerCarGO->transform();
    const glm::vec3 p = t.position();
    const glm::vec3 r = t.eulerAngles();
    // One write: a pose is never stored half old, half new.
    s.batch([&] {
        // Marks that a stored pose exists; it is set in the same batch as the coordinates, so the
        // flag never appears without them.
        s.setInt(SettingsKeys::HasFreeRidePos, 1);
        s.setFloat(SettingsKeys::PlayerPosX, p.x);
        // The height is stored half a unit above the car's own: a car at 2.0 is saved at 2.5.
        s.setFloat(SettingsKeys::PlayerPosY, p.y + 0.5f);
        s.setFloat(SettingsKeys::PlayerPosZ, p.z);
        s.setFloat(SettingsKeys::PlayerRotX, r.x);
        s.setFloat(SettingsKeys::PlayerRotY, r.y);
        s.setFloat(SettingsKeys::PlayerRotZ, r.z);
        s.setFloat(SettingsKeys::Fuel, PlayerData::Fuel());
        s.setFloat(SettingsKeys::Durability, PlayerData::Durability());
        SavePlayerMoney();
    });
}

void GameMaster::SavePlayerMoney() {
    Wallet(DataContainer::current()).store();
}

// Scans all checkpoints and keeps the nearest to the car. The comparison is strict, so of two
// equally distant ones the earlier in the list wins. The result is null only when there are no
// checkpoints.
platform::GameObject* GameMaster::GetClosestResetPoint() const {
    platform::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const glm::vec3 carPos = playerCarGO->transform().position();
    for (const auto& cp : checkPoints) {
        const float d = glm::distance(cp->transform().position(), carPos);
        if (d < bestDistance) {
            bestDistance = d;
            best = &cp->gameObject();
        }
    }
    // A car lost to a broken pose (no distance compares) still gets back onto the map.
    if (!best && !checkPoints.empty()) best = &checkPoints.front()->gameObject();
    return best;
}

// Moves the car to the nearest checkpoint unless it is short of fuel or durability, which select a
// fixed checkpoint instead. Fuel is tested first: with 5% fuel and 5% durability the car goes to
// index 18, not 19. Both indices go through at(), so a shorter list throws instead of reading past
// its end.
void GameMaster::RescueButton() {
    platform::GameObject* t = GetClosestResetPoint();
    if (PlayerData::Fuel() / PlayerData::MaxFuel < 0.06f)
        t = &checkPoints.at(18)->gameObject();
    else if (PlayerData::Durability() / PlayerData::MaxDurability < 0.08f)
        t = &checkPoints.at(19)->gameObject();
    // Reached with null only when the list is empty and neither fuel nor durability is low.
    if (!t) throw platform::MissingObjectError("RescueButton: no checkpoint to reset to");
    playerCarGO->transform().setPositionAndRotation(t->transform().position(), t->transform().rotation());
}

}  // namespace loghaul
