/*
 * Sets the call button's usability from the gold balance and takes the fee on request.
 */
#include "services/RescueLogic.h"

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace loghaul {

using platform::Log;

void RescueLogic::onEnable() {
    if (!DataContainer::instance) {
        Log::error("RescueLogic: no DataContainer to read the gold balance from");
        return;
    }
    // Worked out on enabling; nothing here updates it if the balance changes while the component
    // stays enabled.
    if (callButton) callButton->interactable = Wallet(*DataContainer::instance).canAfford(kFee);
}

void RescueLogic::PayForRescue() {
    if (!DataContainer::instance) {
        Log::error("RescueLogic: no DataContainer to take the fee from");
        return;
    }
    Wallet(*DataContainer::instance).spend(kFee);
}

}  // namespace loghaul
