/*
 * Changes the cash in memory, then copies it to the "gold" setting, so the two stay in step;
 * takeStored copies the other way.
 */
#include "data/Wallet.h"

#include "data/SettingsKeys.h"
#include "platform/storage/Settings.h"

namespace loghaul {

void Wallet::earn(int amount) {
    data_.userCash += amount;
    store();
}

void Wallet::spend(int amount) {
    data_.userCash -= amount;
    store();
}

void Wallet::set(int value) {
    data_.userCash = value;
    store();
}

void Wallet::payWin(int bonus, int levelIndex) {
    data_.userCash += bonus;
    platform::Settings& settings = platform::Settings::shared();
    // Groups the gold and its win marker, which belong together.
    settings.batch([&] {
        store();
        settings.setInt(SettingsKeys::WinNotSaved, levelIndex);
    });
}

void Wallet::store() {
    platform::Settings::shared().setInt(SettingsKeys::Gold, data_.userCash);
}

void Wallet::takeStored() {
    // A missing key gives 0.
    data_.userCash = platform::Settings::shared().getInt(SettingsKeys::Gold, 0);
}

}  // namespace loghaul
