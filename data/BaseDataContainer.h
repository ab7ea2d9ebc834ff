#pragma once

namespace loghaul {

// Base of the data containers that DataMaster drives; every hook does nothing here.
class BaseDataContainer {
  public:
    virtual ~BaseDataContainer() = default;

    virtual void initializeContainer() {}
    virtual void updateEditor() {}
    virtual void saveContainer() {}
    virtual void loadContainer() {}
    virtual void createContainerData() {}
};

}  // namespace loghaul
