#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace loghaul {

class UpgradesData;

// The garage screen: sells the engine, brakes and tires levels for gold from one price list.
class UpgradeMaster : public platform::Component {
  public:
    // Price of each level, indexed by the level being bought; entry 0 is never charged.
    std::vector<int> prices;
    platform::Ref<platform::Button> Earn;
    platform::Ref<platform::Button> engineBtn;
    platform::Ref<platform::Text> enginePriceText, engineLevelText;
    platform::Ref<platform::Button> brakesBtn;
    platform::Ref<platform::Text> brakesPriceText, brakesLevelText;
    platform::Ref<platform::Button> tiresBtn;
    platform::Ref<platform::Text> tiresPriceText, tiresLevelText;
    std::shared_ptr<UpgradesData> ud;

    void UpdateAll();
    void UpdateButton(platform::Text& lvlText, int level, platform::Button& button,
                      platform::Text& priceText);
    void UpgradeEngine();
    void UpgradeBrakes();
    void UpgradeTires();

    void onEnable() override;
    void onFrame() override;

  private:
    void upgrade(int& level);
    // The balance the rows were last drawn for: gold paid while the garage is shown (a rewarded ad)
    // redraws them.
    int drawnCash_ = 0;
};

}  // namespace loghaul
