/*
 * Registers this model class during static initialization, after its base class.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

VYRO_MODEL_IMPL(MacRestAutoMappingObject)
