#include "ui/UpgradeMaster.h"

#include <string>

#include "data/Wallet.h"
#include "outreach/QVAdsManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/Masters.h"

namespace loghaul {

void UpgradeMaster::onEnable() {
    // From the moment it is shown, not from its next frame: a press can come first.
    if (Earn) Earn->interactable = QVAdsManager::IsAvailableRewarded();
    // The first enable can come before the scene is wired; UpdateAll runs once it
    // is.
    if (!DataContainer::instance || !engineBtn) return;
    ud = DataContainer::current().upgradesData;
    UpdateAll();
}

void UpgradeMaster::onFrame() {
    if (Earn) Earn->interactable = QVAdsManager::IsAvailableRewarded();
    if (ud && DataContainer::instance && DataContainer::current().userCash != drawnCash_) UpdateAll();
}

void UpgradeMaster::UpdateAll() {
    if (!ud) ud = DataContainer::current().upgradesData;
    drawnCash_ = DataContainer::current().userCash;
    UpdateButton(*engineLevelText, ud->engine, *engineBtn, *enginePriceText);
    UpdateButton(*brakesLevelText, ud->brakes, *brakesBtn, *brakesPriceText);
    UpdateButton(*tiresLevelText, ud->tires, *tiresBtn, *tiresPriceText);
    GameMaster::current().SavePlayerMoney();
}

void UpgradeMaster::UpdateButton(platform::Text& lvlText, int level, platform::Button& button,
                                 platform::Text& priceText) {
    // In 64 bits: a level at the top of int (a hand-edited save) has no next level, not a wrapped one.
    const long long next = static_cast<long long>(level) + 1;
    if (next >= 0 && next < static_cast<long long>(prices.size())) {
        const int price = prices[static_cast<size_t>(next)];
        lvlText.text = "LEVEL " + std::to_string(next);
        button.gameObject().setActive(true);
        priceText.text = std::to_string(price);
        button.interactable = Wallet(DataContainer::current()).canAfford(price);
    } else {
        lvlText.text = "LEVEL " + std::to_string(level);
        button.gameObject().setActive(false);
    }
}

void UpgradeMaster::upgrade(int& level) {
    const long long next = static_cast<long long>(level) + 1;
    // At the top level there is no next price: nothing is bought and nothing
    // refreshed.
    if (next < 0 || next >= static_cast<long long>(prices.size())) {
        platform::Log::info("UpgradeMaster: already at the top level");
        return;
    }
    const int price = prices[static_cast<size_t>(next)];
    Wallet wallet(DataContainer::current());
    if (wallet.canAfford(price)) {
        wallet.spend(price);
        ++level;
    }
    UpdateAll();
}

void UpgradeMaster::UpgradeEngine() {
    if (!ud) ud = DataContainer::current().upgradesData;
    upgrade(ud->engine);
}

void UpgradeMaster::UpgradeBrakes() {
    if (!ud) ud = DataContainer::current().upgradesData;
    upgrade(ud->brakes);
}

void UpgradeMaster::UpgradeTires() {
    if (!ud) ud = DataContainer::current().upgradesData;
    upgrade(ud->tires);
}

}  // namespace loghaul
