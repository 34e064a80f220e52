// One choice of a search filter row.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewFilterItem : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewFilterItem, MacRestAutoMappingObject)
    VYRO_TEXT(itemId, setItemId)
    VYRO_TEXT(itemName, setItemName)
};
