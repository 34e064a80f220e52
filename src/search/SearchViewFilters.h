// One filter kind of the search grid with its choices.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewFilters : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewFilters, MacRestAutoMappingObject)
    VYRO_TEXT(filterType, setFilterType)
    VYRO_TEXT(filterName, setFilterName)
    VYRO_LIST(filterItems, setFilterItems)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
