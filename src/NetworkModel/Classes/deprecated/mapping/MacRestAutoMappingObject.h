// The base of every mapped model class of the client.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/RestAutoMappingObject.h"

class MacRestAutoMappingObject : public RestAutoMappingObject {
    VYRO_MODEL(MacRestAutoMappingObject, RestAutoMappingObject)

public:
    void debugObject() const {}
};
