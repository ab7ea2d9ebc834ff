/*
 * Moves the player's profile between static fields, the settings store and a binary file. The
 * first component to awake becomes the instance and loads; later ones destroy themselves, and
 * quitting saves. During play fuel and durability live in the static values: they are copied into
 * roster entry 0 just before a write and taken from it after a read. Once heldReason_ is set,
 * profile file writes are skipped until resetStatics, while gold still goes to the settings.
 */
#include "data/PlayerData.h"

#include <cmath>
#include <filesystem>

#include "data/DataSerializer.h"
#include "data/FogMap.h"
#include "data/GameData.h"
#include "data/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeptAside.h"
#include "platform/storage/Settings.h"

namespace loghaul {

namespace {

// Must stay above the three tables copied from it: statics in one source file are built from top
// to bottom.
const std::map<int, int> kUpgradePrices{{1, 1000}, {2, 1500}, {3, 2000}, {4, 2500},  {5, 3000},  {6, 3500},
                                        {7, 4000}, {8, 5000}, {9, 6000}, {10, 7000}, {11, 10000}};

// A car whose tank or wear is not a number gets the full value of a new car.
std::shared_ptr<PlayerCar> playable(std::shared_ptr<PlayerCar> car) {
    const PlayerCar& c = *car;
    auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    // The maxima are repaired first because they are the fallbacks for the tank and the wear. A
    // NaN tank with a maximum of 80 becomes 80; with a NaN maximum too, both become 100.
    const float maxTank = finiteOr(c.MAXTANKVOLUME, 100);
    const float maxWear = finiteOr(c.MAXDURABILITY, 100);
    const float tank = finiteOr(c.tankVolume, maxTank);
    const float wear = finiteOr(c.durability, maxWear);
    // A finite value comes through unchanged and equals its source. A NaN equals nothing and an
    // infinity has been replaced by a finite number, so one failed comparison means that something
    // was repaired.
    if (maxTank == c.MAXTANKVOLUME && maxWear == c.MAXDURABILITY && tank == c.tankVolume &&
        wear == c.durability)
        return car;
    platform::Log::warning("a saved car's fuel or durability is not a number; it gets a full one");
    // The const maxima cannot be changed in place, so a repaired car is a new object and earlier
    // pointers still show the old one.
    return std::make_shared<PlayerCar>(c.type, c.engineUpgrade, c.brakeUpgrade, c.steerUpgrade, tank, maxTank,
                                       wear, maxWear, c.price, c.bought, c.current);
}

}  // namespace

PlayerData* PlayerData::instance = nullptr;
int PlayerData::playerLevel = 0;
int PlayerData::missionLevel = 0;
int PlayerData::highestLevel = 0;
int PlayerData::steeringType = 0;
int PlayerData::tutorialCompleted = 0;
int PlayerData::tutorialCompletedTimber = 0;
int PlayerData::tutorialCompletedTow = 0;
int PlayerData::menuSteeringChoose = 0;
int PlayerData::currentCar = 0;
std::shared_ptr<PlayerData::Bytes> PlayerData::fogOfWar;
float PlayerData::MaxFuel = 0;
float PlayerData::MaxDurability = 0;
std::function<void()> PlayerData::GoldChanged;
std::function<void()> PlayerData::TutorialComplitedEvent;
platform::Event<> PlayerData::FuelChanged;
platform::Event<> PlayerData::DurabilityChanged;
const std::map<int, int> PlayerData::EngineUpgrade = kUpgradePrices;
const std::map<int, int> PlayerData::BreaksUpgrade = kUpgradePrices;
const std::map<int, int> PlayerData::SteerUpgrade = kUpgradePrices;
std::function<platform::GameObject*()> PlayerData::drivenCar;
float PlayerData::fuel = 0;
float PlayerData::durability = 0;
int PlayerData::gold = 0;
std::string PlayerData::heldReason_;

void PlayerData::resetStatics() {
    instance = nullptr;
    playerLevel = missionLevel = highestLevel = steeringType = 0;
    tutorialCompleted = tutorialCompletedTimber = tutorialCompletedTow = menuSteeringChoose = 0;
    currentCar = 0;
    fogOfWar.reset();
    MaxFuel = MaxDurability = 0;
    GoldChanged = nullptr;
    TutorialComplitedEvent = nullptr;
    FuelChanged.clear();
    DurabilityChanged.clear();
    drivenCar = nullptr;
    fuel = durability = 0;
    gold = 0;
    // With the reason gone, SaveToBinaryFile writes the file again.
    heldReason_.clear();
}

// Out-of-range values are the caller's to keep, but a NaN or an infinity would never leave the
// tank or the wear again: they are refused.
void PlayerData::setFuel(float value) {
    if (!std::isfinite(value)) {
        platform::Log::warning("fuel " + std::to_string(value) + " refused; it stays " +
                               std::to_string(fuel));
        return;
    }
    // Stored before the event is raised, so a handler that reads Fuel() gets the new value.
    // Setting the same value again raises the event too.
    fuel = value;
    FuelChanged.raise();
}

void PlayerData::setDurability(float value) {
    if (!std::isfinite(value)) {
        platform::Log::warning("durability " + std::to_string(value) + " refused; it stays " +
                               std::to_string(durability));
        return;
    }
    durability = value;
    DurabilityChanged.raise();
}

void PlayerData::setGold(int value) {
    gold = value;
    // Calling an empty std::function throws, hence the test. Nothing is stored here; the new
    // amount reaches the settings with the next SaveData.
    if (GoldChanged) GoldChanged();
}

std::string PlayerData::profilePath() {
    return platform::DataFolder::path() + kSavePath;
}

std::string PlayerData::sceneName() const {
    return engine().sceneName();
}

void PlayerData::onAwake() {
    if (!instance) {
        scene().keepAcrossLoads(gameObject());
        // Set before loading, because loading raises the fuel and durability events and their
        // handlers may ask for current().
        instance = this;
        // Loading can also write the file, and that write may fail. The default roster is already
        // in memory by then, so play goes on.
        try {
            LoadData();
        } catch (const std::exception& e) {
            platform::Log::error(std::string("profile not written at start-up: ") + e.what());
        }
    } else if (instance != this) {
        scene().destroy(gameObject());
    }
}

void PlayerData::onDestroy() {
    // A duplicate that is being destroyed must not clear the pointer to the component that stays.
    if (instance == this) instance = nullptr;
}

void PlayerData::onQuit() {
    // A duplicate never loaded a roster; saving from it would replace the profile's cars with an
    // empty list.
    if (instance != this) return;
    try {
        SaveData();
    } catch (const std::exception& e) {
        platform::Log::error(std::string("profile not saved at quit: ") + e.what());
    }
}

void PlayerData::LoadData() {
    platform::Log::info("Load data");
    auto& settings = platform::Settings::shared();
    // The gold key tells a returning player from a first start: without it the profile file is
    // ignored, unless the settings were found damaged.
    if (!settings.has(SettingsKeys::GoldCurrent)) {
        LoadDefault();
        // The profile file is still there when only the settings were damaged (kept aside): the
        // roster, the tutorials and the explored map come from it, the rest stays the first start's.
        std::error_code ec;
        // The error_code overload turns a failed lookup into false instead of an exception.
        if (settings.foundDamaged() && std::filesystem::exists(profilePath(), ec)) {
            platform::Log::warning("stored settings were damaged; the profile is read from its file");
            LoadBinaryFile();
        }
        return;
    }
    // Assigned directly, so loading does not call GoldChanged.
    gold = settings.getInt(SettingsKeys::GoldCurrent);
    LoadBinaryFile();
}

// Changes memory only; this method writes neither the gold key nor the profile file.
void PlayerData::LoadDefault() {
    gold = 1500;
    playerLevel = 1;
    highestLevel = 1;
    tutorialCompleted = 0;
    menuSteeringChoose = 1;
    Initialize();
}

void PlayerData::Initialize() {
    // Replaces the whole roster, with only the first car bought. Gold, progress counters, tutorial
    // flags and the explored map are left as they are, so callers can use this just to get
    // drivable cars.
    playerCars = {
        std::make_shared<PlayerCar>(CarType::UAZ, 0, true, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::KRAZ, 2000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::LoggingTruck, 5000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::FuelTruck, 7000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::LoggingTractor, 10000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::TimberHarvester, 15000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::TowTruck, 20000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::MAZLoggingTrack, 25000, false, 100.0f, 100.0f),
        std::make_shared<PlayerCar>(CarType::Kirovets, 30000, false, 100.0f, 100.0f),
    };
    // Needs the roster filled above. A new car is full, so its tank also gives the maximum: fuel
    // and MaxFuel both end at 100.
    setFuel(playerCars[0]->tankVolume);
    MaxFuel = fuel;
    setDurability(playerCars[0]->durability);
    MaxDurability = durability;
}

namespace {

void complete(int& flag) {
    // Keeps the event to one call per completion. The flag is set before the call, so the handler
    // already sees the tutorial as done.
    if (flag == 1) return;
    flag = 1;
    if (PlayerData::TutorialComplitedEvent) PlayerData::TutorialComplitedEvent();
}

}  // namespace

void PlayerData::TutorialCompleted() {
    complete(tutorialCompleted);
}
void PlayerData::TutorialCompletedTimber() {
    complete(tutorialCompletedTimber);
}
void PlayerData::TutorialCompletedTow() {
    complete(tutorialCompletedTow);
}

void PlayerData::SetSteeringType(int type) {
    steeringType = type;
    // Saves the whole profile, gold included, and a failed file write throws to the caller.
    // Without an instance only the static value changes.
    if (instance) instance->SaveData();
}

void PlayerData::ClearData() {
    // This removes the gold key too, so the next LoadData starts from the defaults unless a save
    // writes the key again first.
    platform::Settings::shared().deleteAll();
    Initialize();
}

// Returns the first match, skipping null entries, or null when the roster has no such car. The
// result is the roster's own object, so changes to it are saved.
std::shared_ptr<PlayerCar> PlayerData::GetCarOfType(CarType type) const {
    for (const auto& c : playerCars)
        if (c && c->type == type) return c;
    return nullptr;
}

std::shared_ptr<PlayerCar> PlayerData::GetCurrentCar() const {
    // Position decides, not the currentCar counter: the driven car has to be moved to the front of
    // the roster.
    return playerCars.empty() ? nullptr : playerCars.front();
}

void PlayerData::SaveData() {
    auto& settings = platform::Settings::shared();
    // Gold goes first, so it is stored even when the profile file is held back or its write
    // throws.
    settings.setInt(SettingsKeys::GoldCurrent, gold);
    settings.save();
    SaveToBinaryFile();
}

void PlayerData::SaveToBinaryFile() {
    // Writing now could destroy the only copy of a profile that could not be read or put aside.
    if (!heldReason_.empty()) {
        platform::Log::warning("profile not written (" + heldReason_ + ")\npath: " + profilePath());
        return;
    }
    platform::Log::info(std::string("<b>File saved at: </b>") + platform::DataFolder::path() + kSavePath);
    GameData snapshot;
    snapshot.playerLevel = playerLevel;
    snapshot.missionLevel = missionLevel;
    snapshot.highestLevel = highestLevel;
    snapshot.steeringType = steeringType;
    snapshot.tutorialCompleted = tutorialCompleted;
    snapshot.tutorialCompletedLogging = tutorialCompletedTimber;
    snapshot.tutorialCompletedTow = tutorialCompletedTow;
    snapshot.menuSteeringChoose = menuSteeringChoose;
    // The copied list shares its car objects with the roster, so the fuel and durability put into
    // entry 0 further down still reach the snapshot.
    snapshot.cars = playerCars;
    snapshot.currentCar = 0;

    // A live fog map has the newest bytes. Elsewhere, as in the menu, the bytes kept from the last
    // load or save are written again, so that saving there does not lose the explored map.
    if (platform::FogMap::active) {
        fogOfWar = platform::FogMap::active->GetFogValues();
        snapshot.fogOfWar = fogOfWar;
        platform::Log::info("Fog Of War save");
    } else if (fogOfWar) {
        snapshot.fogOfWar = fogOfWar;
        platform::Log::info("Fog Of War save from PD");
    }

    if (!playerCars.empty() && playerCars[0]) {
        // Driving changes only the static values; without this copy the file would get the tank
        // and wear from the last load or save.
        playerCars[0]->tankVolume = fuel;
        playerCars[0]->durability = durability;
    }

    const std::string scene = sceneName();
    const std::size_t count = playerCars.size();
    // Sized afresh on each save in the game scene, since the loop below indexes both lists by
    // roster entry and the roster may have changed.
    if (scene == kGameScene) {
        carPositions.emplace(count);
        carRotations.emplace(count);
    }
    // Outside the game scene this holds only after an earlier capture; with none, no poses are put
    // into the snapshot.
    if (carPositions && !carPositions->empty()) {
        snapshot.carPositions.emplace(count);
        snapshot.carRotations.emplace(count);
        platform::GameObject* car = scene == kGameScene && drivenCar ? drivenCar() : nullptr;
        if (scene == kGameScene && !car)
            platform::Log::warning("profile saved in the game scene without a car");
        // In the game scene each entry receives the same pose, that of the driven car: nine roster
        // cars give nine equal entries.
        for (std::size_t i = 0; i < count; ++i) {
            if (scene == kGameScene && car) {
                const Vector3Serializer p(car->transform().position());
                const QuaternionSerializer q(car->transform().rotation());
                (*snapshot.carPositions)[i] = p;
                (*snapshot.carRotations)[i] = q;
                (*carPositions)[i] = p;
                (*carRotations)[i] = q;
            } else if (scene == kMenuScene) {
                // The capture of the last save in the game scene; the roster may have grown since.
                if (i < carPositions->size()) (*snapshot.carPositions)[i] = (*carPositions)[i];
                // A shorter capture leaves the extra entries at zero: with 9 captured rotations
                // and 10 cars, entry 9 is not copied.
                if (carRotations && i < carRotations->size())
                    (*snapshot.carRotations)[i] = (*carRotations)[i];
            }
        }
    }
    DataSerializer::WriteToBinaryFile(profilePath(), snapshot, false);
}

void PlayerData::LoadBinaryFile() {
    const std::string path = profilePath();
    if (!std::filesystem::exists(path)) {
        // The roster is made before the write, so the game has cars even if the write throws.
        Initialize();
        SaveToBinaryFile();
        return;
    }
    // Everything is read and checked in this separate object first, so a bad file never leaves the
    // profile half replaced.
    std::shared_ptr<GameData> saved;
    try {
        saved = DataSerializer::ReadFromBinaryFile<GameData>(path);
        // Thrown inside the try, so a file that decodes but has unusable content goes to the same
        // handlers as one that does not decode.
        if (!saved) throw SerializationError("the file holds a null object");
        // A roster the game cannot drive from is as good as none.
        if (!saved->cars || saved->cars->empty()) throw SerializationError("the file holds no car roster");
        // playable() dereferences each entry without a test of its own.
        for (const auto& c : *saved->cars)
            if (!c) throw SerializationError("the car roster has an empty entry");
    } catch (const SerializationError& e) {
        // Content that was read but makes no usable profile can be put aside and replaced. Only a
        // file that could not be read at all goes on to the lines below.
        if (e.cause() != SerializationError::Cause::Unreadable) {
            recoverFromUnreadableFile(e.what());
            return;
        }
        // It may hold the whole profile: play on with the default roster, never write over it.
        platform::Log::error(std::string("profile file cannot be read (") + e.what() +
                             "); it is left as it is");
        platform::KeptAside::reportLeftAlone(path, "profile", e.what());
        // From here on SaveToBinaryFile returns early, so neither quitting nor a steering change
        // overwrites the file.
        heldReason_ = "the file there could not be read";
        Initialize();
        return;
    } catch (const std::exception& e) {
        recoverFromUnreadableFile(e.what());
        return;
    }
    // Has to come before the fuel is taken from entry 0: setFuel refuses a NaN and would keep the
    // previous car's value.
    for (auto& c : *saved->cars) c = playable(c);

    playerLevel = saved->playerLevel;
    missionLevel = saved->missionLevel;
    highestLevel = saved->highestLevel;
    steeringType = saved->steeringType;
    tutorialCompleted = saved->tutorialCompleted;
    tutorialCompletedTimber = saved->tutorialCompletedLogging;
    tutorialCompletedTow = saved->tutorialCompletedTow;
    menuSteeringChoose = saved->menuSteeringChoose;
    playerCars = *saved->cars;
    currentCar = saved->currentCar;

    // Whichever branch applies, fogOfWar ends up as the saved bytes, or null if there are none.
    // Only the first also hands them to a live map.
    if (platform::FogMap::active) {
        fogOfWar = saved->fogOfWar;
        platform::FogMap::active->SetFogValues(saved->fogOfWar);
        platform::Log::info("Fog Of War load");
    } else if (fogOfWar) {
        fogOfWar = saved->fogOfWar;
        platform::Log::info("Fog Of War load from PD");
    } else if (saved->fogOfWar) {
        fogOfWar = saved->fogOfWar;
        platform::Log::info("Fog Of War load from menu");
    }

    if (!playerCars.empty()) {
        // The setters are used so that listeners hear of the loaded values.
        setFuel(playerCars[0]->tankVolume);
        setDurability(playerCars[0]->durability);
    }

    platform::GameObject* car = drivenCar ? drivenCar() : nullptr;
    // A pose is restored only in the game scene with a car present; elsewhere the saved poses are
    // passed over.
    if (sceneName() == kGameScene && car && saved->carPositions) {
        const auto& positions = *saved->carPositions;
        // All entries are applied to the one driven car, so the last usable one wins: A, NaN, B
        // leaves it at B. Saves from the game scene hold equal entries, so there the order makes
        // no difference.
        for (std::size_t i = 0; i < playerCars.size() && i < positions.size(); ++i) {
            const Vector3Serializer& p = positions[i];
            // A skipped position takes its rotation with it.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                platform::Log::warning("saved car position " + std::to_string(i) +
                                       " is not a number; skipped");
                continue;
            }
            car->transform().setPosition(p.V3());
            if (saved->carRotations && i < saved->carRotations->size()) {
                const QuaternionSerializer& q = (*saved->carRotations)[i];
                // The position has been applied by now; with a bad rotation the car just keeps the
                // one it has.
                if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
                    car->transform().setRotation(q.Q());
            }
        }
    }
}

void PlayerData::recoverFromUnreadableFile(const std::string& reason) {
    std::string error;
    // Must run before the save below, which writes to this same path.
    const auto aside = platform::KeptAside::keep(profilePath(), "profile", &error);
    if (aside.empty()) {
        platform::Log::error("profile file unreadable (" + reason + ") and not kept aside: " + error);
        // Makes the save below log and return, so the damaged file is not overwritten.
        heldReason_ = "the damaged file there could not be kept aside";
    } else {
        platform::Log::warning("profile file unreadable (" + reason + "); kept as " + aside.string() +
                               "; starting from the default roster");
    }
    Initialize();
    SaveToBinaryFile();
}

}  // namespace loghaul
