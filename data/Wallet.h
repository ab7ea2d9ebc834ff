#pragma once

// The gold balance (DataContainer.userCash) and the one way it changes: every payout, price, fee
// and reset goes through here and is written to the stored setting "gold" in the same call, so a
// quit or a kill right after it never loses gold that was earned or spent.

#include "data/DataContainer.h"

namespace loghaul {

class Wallet {
  public:
    explicit Wallet(DataContainer& data) : data_(data) {}

    int balance() const { return data_.userCash; }
    bool canAfford(int price) const { return data_.userCash >= price; }

    // Adds a payout (stops at the top of the range, never wraps).
    void earn(int amount);
    // Takes a price or a fee; the rescue may leave the balance below 0.
    void spend(int amount);
    void set(int value);
    // A career win: its bonus and the won level's index (SettingsKeys::WinNotSaved) go in one
    // write, before the level progress is saved; DataContainer finishes a win the file missed.
    void payWin(int bonus, int levelIndex);

    // "gold" := the balance.
    void store();
    // The balance := "gold" (0 when absent); replaces what "GameData.dat" held.
    void takeStored();

  private:
    DataContainer& data_;
};

}  // namespace loghaul
