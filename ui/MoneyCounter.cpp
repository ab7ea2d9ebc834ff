/*
 * Writes the cash balance into a text, comparing it with the last drawn value each frame.
 */
#include "ui/MoneyCounter.h"

#include <string>

#include "platform/ui/Text.h"
#include "ui/Masters.h"

namespace loghaul {

void MoneyCounter::onFrame() {
    const int cash = DataContainer::current().userCash;
    if (cash == userCash) return;
    userCash = cash;
    moneyText->text = std::to_string(cash);
}

}  // namespace loghaul
