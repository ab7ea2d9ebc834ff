#include "data/DataMaster.h"

#include "data/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/util/Environment.h"

namespace loghaul {

void DataMaster::initializeContainers() {
    if (dataContainers.empty()) platform::Log::error("Data containers array is null");
    platform::Environment::set(kReflectionSwitch, "yes");
    for (auto& c : dataContainers)
        if (c) c->initializeContainer();
}

// A failed load or save is logged here and the others still run: the frame loop has no caller
// to hand the error to.
void DataMaster::loadData() {
    for (auto& c : dataContainers) {
        if (!c) continue;
        try {
            c->loadContainer();
        } catch (const std::exception& e) {
            platform::Log::error(std::string("data container not loaded: ") + e.what());
        }
    }
}

void DataMaster::updateContainers() {
    for (auto& c : dataContainers)
        if (c) c->updateEditor();
}

void DataMaster::saveData() {
    for (auto& c : dataContainers) {
        if (!c) continue;
        try {
            c->saveContainer();
        } catch (const std::exception& e) {
            platform::Log::error(std::string("data container not saved: ") + e.what());
        }
    }
}

void DataMaster::onQuit() {
    platform::Settings::shared().setString(SettingsKeys::FromGame, "false");
}

}  // namespace loghaul
