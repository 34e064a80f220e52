// One filter kind of a library: the row's label, the request parameter that carries a
// chosen value, and the values (LibViewFilterItem) in the order of the answer.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewFilterList : public MacRestAutoMappingObject {
    VYRO_MODEL(LibViewFilterList, MacRestAutoMappingObject)
    VYRO_TEXT(filterName, setFilterName)
    VYRO_TEXT(filterType, setFilterType)
    VYRO_LIST(filters, setFilters)

public:
    static constexpr const char *kFilterNameKey = "filterName";
    static constexpr const char *kFilterTypeKey = "filterType";
    static constexpr const char *kFiltersKey = "filters";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
