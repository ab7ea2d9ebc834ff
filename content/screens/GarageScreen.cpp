/*
 * Builds the hidden garage menu: one row per upgrade, an earn-gold button, a back button and the
 * cash box. The price list comes from the caller's refs or, when that is empty, from a JSON file,
 * and goes to a single UpgradeMaster component that also holds refs to the row widgets. The
 * builder fills those refs before it switches the rows' panel on, so the component finds its
 * wiring done. BACK reaches the other screens through the shared Screens record when it is
 * pressed, so the mode menu may be built later than the garage.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "content/data/LevelCatalogueFile.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/Masters.h"
#include "ui/UpgradeMaster.h"

namespace loghaul::content {

using platform::GameObject;

// Returns a whole list or none. An empty "prices" array is accepted without a log line, so the
// caller cannot tell it from a failed load by the result alone.
std::vector<int> loadGaragePrices(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        platform::Log::error("garage prices: cannot open " + file);
        return {};
    }
    try {
        const auto json = nlohmann::json::parse(in);
        std::vector<int> prices = json.at("prices").get<std::vector<int>>();
        // One negative price rejects the full list: {100, -5} throws here, is caught below and
        // gives {}, not {100}. A price of 0 passes.
        for (int p : prices)
            if (p < 0) throw std::runtime_error("a price below 0");
        return prices;
    } catch (const std::exception& e) {
        platform::Log::error("garage prices in " + file + ": " + e.what());
        return {};
    }
}

// The garage: three upgrade rows sharing one price list, and the earn-gold button.
void buildGarage(Screens& s, const ScreenRefs& refs) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::Garage, layer::Garage);
    k.shade(root, {0.03f, 0.04f, 0.05f, 0.92f});
    k.label(root, "Title", "GARAGE", {0.5f, 1}, {0, -50}, {700, 76}, look::kTitle).bold = true;
    k.label(root, "Hint", "Upgrades apply to every truck from the next level start.", {0.5f, 1}, {0, -130},
            {1000, 40}, look::kSmall);

    // Made inactive, so the first enable happens once the rows are wired.
    GameObject& rows = k.panel(root, "Upgrades", {0.5f, 0.5f}, {0, -10}, {900, 330}).gameObject();
    rows.setActive(false);
    auto& garage = rows.addComponent<UpgradeMaster>();
    // A list in the refs wins and the file is then not opened. An empty list there counts as "not
    // given", so it cannot be used to ask for no prices.
    garage.prices = refs.garagePrices.empty()
                        ? loadGaragePrices((LevelCatalogueFile::defaultDirectory() / "garage.json").string())
                        : refs.garagePrices;
    platform::Ref<UpgradeMaster> g = garage;
    // The last three members are references to the component's own fields, so an assignment
    // through a Row writes into UpgradeMaster.
    struct Row {
        const char* title;
        const char* op;
        const char* prefix;
        void (UpgradeMaster::*buy)();
        platform::Ref<platform::Button>& button;
        platform::Ref<platform::Text>& price;
        platform::Ref<platform::Text>& level;
    };
    Row table[] = {
        {"ENGINE", "UpgradeEngine", "Engine", &UpgradeMaster::UpgradeEngine, garage.engineBtn,
         garage.enginePriceText, garage.engineLevelText},
        {"BRAKES", "UpgradeBrakes", "Brakes", &UpgradeMaster::UpgradeBrakes, garage.brakesBtn,
         garage.brakesPriceText, garage.brakesLevelText},
        {"TIRES", "UpgradeTires", "Tires", &UpgradeMaster::UpgradeTires, garage.tiresBtn,
         garage.tiresPriceText, garage.tiresLevelText},
    };
    // Rows start at -30, -130 and -230. The last button is 76 high and ends at -306, inside the
    // 330 high panel; a fourth row would need a taller one.
    float y = -30;
    for (Row& r : table) {
        k.label(rows, std::string(r.prefix) + "Title", r.title, {0, 1}, {30, y}, {220, 70}, look::kHeading)
            .horizontal = platform::TextHAlign::Left;
        platform::Text& level = k.label(rows, std::string(r.prefix) + "LevelText", "LEVEL 0", {0, 1},
                                        {280, y}, {220, 70}, look::kBody);
        // Copied out of the row because the table is gone by the time the button is pressed.
        auto buy = r.buy;
        platform::Button& b = k.button(
            rows, r.op, "", {1, 1}, {-30, y}, {260, 76}, [g, buy] { ((*g).*buy)(); }, look::kAccent,
            look::kInk);
        // The price is shown in the button's own caption. This relies on the kit making that
        // caption as child 0 even for an empty string, since the result is dereferenced unchecked.
        platform::Text& price =
            *b.gameObject().transform().child(0).gameObject().getComponent<platform::Text>();
        price.gameObject().name = std::string(r.prefix) + "PriceText";
        r.button = &b;
        r.price = &price;
        r.level = &level;
        y -= 100;
    }
    garage.Earn =
        &k.button(root, "AddGold", "+500 GOLD (AD)", {0.5f, 0}, {-170, 40}, {320, 80}, {}, look::kGood);
    Screens* sp = &s;
    k.button(root, "CloseGarage", "BACK", {0.5f, 0}, {170, 40}, {320, 80}, [sp] {
         sp->garageScreen->setActive(false);
         sp->modeMenu->setActive(true);
         playButtonClick();
     }).backButton = true;
    addCashBox(k, root);
    // The root goes inactive before the rows are switched on; the other way round they would come
    // on under a screen that is still active.
    root.setActive(false);
    rows.setActive(true);
    s.garageScreen = &root;
    s.garage = &garage;
}

}  // namespace loghaul::content
