/*
 * Loads the stored progress at start, then runs one level as a small state machine driven by the
 * screen buttons. ChangeState sets the state and the time scale but no screens; Win and Lose
 * switch the screens, so a caller ending a level needs both calls. Progress changes stay in
 * playerInfo until leaveFor writes them on the way to another scene, whereas stars go to the store
 * as soon as the level is won.
 */
#include "legacy/GameManager.h"

#include <algorithm>

#include "legacy/LegacyKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"

namespace loghaul {

using platform::Log;

platform::Settings& GameManager::store() const {
    return settings ? *settings : platform::Settings::shared();
}

void GameManager::onStart() {
    LoadPlayerData();
    // Stars belong to a single run, so they start at zero and are not part of the loaded progress.
    playerInfo.Star = 0;
    ChangeState("Play");
}

// Only Play and Pause touch the time scale; Win and Lose leave it as it was. An unknown name logs
// a warning and keeps the current state.
void GameManager::ChangeState(const std::string& state) {
    Log::info("Switch game state to " + state);
    if (state == "Play") {
        gameState = GameState::Play;
        engine().time().timeScale = 1;
    } else if (state == "Pause") {
        gameState = GameState::Pause;
        engine().time().timeScale = 0;
    } else if (state == "Win") {
        gameState = GameState::Win;
    } else if (state == "Lose") {
        gameState = GameState::Lose;
    } else {
        Log::warning("STATE NOT FOUND!");
    }
}

void GameManager::LoadPlayerData() {
    platform::Settings& s = store();
    // A key that is absent leaves the value already in playerInfo.
    if (s.has(legacy_keys::LevelCurrent)) playerInfo.LevelCurrent = s.getInt(legacy_keys::LevelCurrent);
    if (s.has(legacy_keys::LevelEnded)) playerInfo.LevelEnded = s.getInt(legacy_keys::LevelEnded);
    if (s.has(legacy_keys::Score)) playerInfo.Score = s.getInt(legacy_keys::Score);
}

void GameManager::SavePlayerData() {
    platform::Settings& s = store();
    s.setInt(legacy_keys::LevelCurrent, playerInfo.LevelCurrent);
    s.setInt(legacy_keys::LevelEnded, playerInfo.LevelEnded);
    s.setInt(legacy_keys::Score, playerInfo.Score);
    s.save();
}

void GameManager::leaveFor(const std::string& scene, int paramLevel) {
    // A negative value leaves the stored parameter as it is, which is what a restart passes.
    if (paramLevel >= 0) store().setInt(legacy_keys::ParamLevel, paramLevel);
    SavePlayerData();
    // Leaving from the pause screen happens with the scale at 0, so it is restored before the next
    // scene loads.
    engine().time().timeScale = 1;
    engine().loadScene(scene);
}

void GameManager::LevelRestart() {
    leaveFor(legacy_keys::GameScene, -1);
}

void GameManager::LoadMenu() {
    leaveFor(legacy_keys::MenuScene, 0);
}

void GameManager::LoadMenulLevel() {
    leaveFor(legacy_keys::MenuScene, 1);
}

void GameManager::Win() {
    Log::info("Win " + std::to_string(playerInfo.Star) + " stars");
    if (screenGame) screenGame->setActive(false);
    if (screenWin) screenWin->setActive(true);
    // The count is both stored and used as a picture index, so it is held to 0 to 3: a 5 counts as
    // 3.
    playerInfo.Star = std::clamp(playerInfo.Star, 0, 3);
    SetLevelStar(playerInfo.Star);
    // Replaying an earlier level never lowers the record: with 7 ended, winning level 4 keeps 7.
    if (playerInfo.LevelCurrent > playerInfo.LevelEnded) playerInfo.LevelEnded = playerInfo.LevelCurrent;
    // The progress is already updated here, so a missing win screen costs only the picture.
    if (!screenWin) return;
    platform::GameObject* display = screenWin->findChild("Image");
    platform::Image* image = display ? display->getComponent<platform::Image>() : nullptr;
    if (!image)
        Log::warning("GameManager: the win screen has no \"Image\" to show the stars on");
    else if (static_cast<size_t>(playerInfo.Star) < star.size())
        image->setPicture(star[static_cast<size_t>(playerInfo.Star)]);
}

void GameManager::Lose() {
    Log::info("Lose");
    if (screenGame) screenGame->setActive(false);
    if (screenLose) screenLose->setActive(true);
}

std::string GameManager::starKey() const {
    return legacy_keys::starKey(playerInfo.LevelCurrent);
}

void GameManager::SetLevelStar(int stars) {
    platform::Settings& s = store();
    const std::string key = starKey();
    // Keeps the best result: with 2 stored, a 1 or another 2 writes nothing. A first result of 0
    // is still stored, since the key does not exist yet.
    if (s.has(key) && s.getInt(key) >= stars) return;
    s.setInt(key, stars);
    Log::info("saved stars: " + std::to_string(stars));
}

int GameManager::GetLevelStar() {
    return store().getInt(starKey(), 0);
}

}  // namespace loghaul
