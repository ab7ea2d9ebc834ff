#pragma once

// Drives the data containers: registers them when created, loads them when enabled, saves them
// when disabled. Create and enable it before anything reads DataContainer::instance.

#include <memory>
#include <vector>

#include "data/BaseDataContainer.h"
#include "platform/core/Component.h"

namespace loghaul {

class DataMaster : public platform::Component {
  public:
    // Switched on before the first file is read or written: the serializer works from the
    // classes' declared layouts (the only mode ours has; kept for tools that look for it).
    static constexpr const char* kReflectionSwitch = "LOGHAUL_REFLECTION_SERIALIZER";

    explicit DataMaster(std::vector<std::shared_ptr<BaseDataContainer>> containers = {})
        : dataContainers(std::move(containers)) {}

    std::vector<std::shared_ptr<BaseDataContainer>> dataContainers;

    void initializeContainers();
    void loadData();
    void updateContainers();
    void saveData();

    void onAwake() override { initializeContainers(); }
    void onEnable() override { loadData(); }
    void onFrame() override { updateContainers(); }
    void onDisable() override { saveData(); }
    void onQuit() override;
};

}  // namespace loghaul
