/*
 * Runs the level menu: on start it picks the panel to show, reads the stored progress into
 * playerInfo and paints the level buttons from it. A level request is checked against the same
 * progress, stored, and then answered by switching to the game scene. LevelMax is not read from
 * the store, so it has to be set on playerInfo before the scene starts.
 */
#include "legacy/MenuManager.h"

#include "legacy/LegacyKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace loghaul {

using platform::Log;

platform::Settings& MenuManager::store() const {
    return settings ? *settings : platform::Settings::shared();
}

void MenuManager::onStart() {
    if (LevelMenu) HidePanel(*LevelMenu);
    platform::Settings& s = store();
    // A stored 1 asks for the level list in place of the main panel. It is set back to 0 so that
    // the request counts once.
    if (s.has(legacy_keys::ParamLevel) && s.getInt(legacy_keys::ParamLevel) == 1) {
        if (LevelMenu) ShowPanel(*LevelMenu);
        if (MainMenu) HidePanel(*MainMenu);
        s.setInt(legacy_keys::ParamLevel, 0);
    }
    // Loading comes first because UpdateStars decides from playerInfo which buttons are locked.
    LoadPlayerData();
    UpdateStars(static_cast<int>(lvlButton.size()));
}

// The panel is moved far aside, not deactivated; ShowPanel brings it back to the origin.
void MenuManager::HidePanel(platform::RectTransform& panel) {
    panel.setAnchoredPosition({10000, 0});
}

void MenuManager::ShowPanel(platform::RectTransform& panel) {
    panel.setAnchoredPosition({0, 0});
}

// A key missing from the store leaves its field as it was, so a first run keeps the defaults.
void MenuManager::LoadPlayerData() {
    platform::Settings& s = store();
    if (s.has(legacy_keys::LevelCurrent)) playerInfo.LevelCurrent = s.getInt(legacy_keys::LevelCurrent);
    if (s.has(legacy_keys::LevelEnded)) playerInfo.LevelEnded = s.getInt(legacy_keys::LevelEnded);
    if (s.has(legacy_keys::Score)) playerInfo.Score = s.getInt(legacy_keys::Score);
}

void MenuManager::SavePlayerData() {
    platform::Settings& s = store();
    s.setInt(legacy_keys::LevelCurrent, playerInfo.LevelCurrent);
    s.setInt(legacy_keys::LevelEnded, playerInfo.LevelEnded);
    s.setInt(legacy_keys::Score, playerInfo.Score);
    s.save();
}

// A null child means the picture of the button itself.
void MenuManager::showSprite(platform::GameObject& button, const char* child, const Sprite& sprite) {
    platform::GameObject* o = child ? button.findChild(child) : &button;
    platform::Image* image = o ? o->getComponent<platform::Image>() : nullptr;
    if (!image) {
        Log::warning("MenuManager: level button '" + button.name + "' has no image " + (child ? child : ""));
        return;
    }
    image->setPicture(sprite);
}

void MenuManager::UpdateStars(int n) {
    const auto sprite = [this](size_t i) { return i < star.size() ? star[i] : Sprite(); };
    for (int i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) >= lvlButton.size() || !lvlButton[static_cast<size_t>(i)]) {
            Log::warning("MenuManager: no level button " + std::to_string(i + 1));
            continue;
        }
        platform::GameObject& button = *lvlButton[static_cast<size_t>(i)];
        // With LevelEnded 3 and LevelMax 10, indexes 0 to 2 show their stored stars, index 3
        // (level 4) is open with no stars, and 4 onwards are locked.
        if (i > playerInfo.LevelEnded || i >= playerInfo.LevelMax) {
            showSprite(button, "Image", sprite(4));
            if (platform::GameObject* t = button.findChild("Text"))
                if (auto* label = t->getComponent<platform::Text>()) label->setEnabled(false);
            showSprite(button, nullptr, blocked);
        } else if (i == playerInfo.LevelEnded) {
            showSprite(button, "Image", sprite(0));
        } else {
            // Keys count levels from 1, indexes from 0. A stored value outside 0 to 3 leaves the
            // picture unchanged.
            const int stars = store().getInt(legacy_keys::starKey(i + 1), 0);
            if (stars >= 0 && stars <= 3) showSprite(button, "Image", sprite(static_cast<size_t>(stars)));
        }
    }
}

void MenuManager::LoadLevel(int levelID) {
    // Level numbers start at 1; a lower one names no level.
    if (levelID < 1 || levelID > playerInfo.LevelEnded + 1 || levelID > playerInfo.LevelMax) return;
    // Progress is saved before the scene switch. With LevelEnded 3, levels 1 to 4 get this far and
    // 5 is refused, matching the locks in UpdateStars.
    playerInfo.LevelCurrent = levelID;
    SavePlayerData();
    if (textLoading)
        if (auto* label = textLoading->getComponent<platform::Text>()) label->setEnabled(true);
    Log::info("Level " + std::to_string(levelID) + " loaded");
    engine().loadScene(legacy_keys::GameScene);
}

}  // namespace loghaul
