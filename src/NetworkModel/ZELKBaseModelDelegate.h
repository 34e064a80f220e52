// A loadable module (the network module, the statistics module): loaded with a
// configuration, unloaded, and asked for the configuration it runs with.
#pragma once

#include "NetworkModel/ZELKBaseModelConfigDelegate.h"

#include <memory>

class ZELKBaseModelDelegate {
public:
    virtual ~ZELKBaseModelDelegate() = default;

    virtual void loadWithConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) = 0;
    virtual void unload() = 0;
    virtual std::shared_ptr<ZELKBaseModelConfigDelegate> config() const = 0;
    virtual void setConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) = 0;
};
