// A model the module's request road may keep in the answer cache: it says whether it is
// worth keeping and is told whether it came from the cache.
#pragma once

class ZELKCacheModelProtocol {
public:
    virtual ~ZELKCacheModelProtocol() = default;
    virtual bool validate() const = 0;
    virtual bool isFromCache() const = 0;
    virtual void setIsFromCache(bool fromCache) = 0;
};
