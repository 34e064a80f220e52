// One value of a catalogue filter kind: the id sent when it is chosen and its button text.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewFilterItem : public MacRestAutoMappingObject {
    VYRO_MODEL(LibViewFilterItem, MacRestAutoMappingObject)
    VYRO_NUMBER(itemId, setItemId)
    VYRO_TEXT(itemName, setItemName)
};
