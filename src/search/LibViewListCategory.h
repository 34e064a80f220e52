// One library's filter definition: its id, its name and its filter kinds
// (LibViewFilterList), in the order of the answer.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewListCategory : public MacRestAutoMappingObject {
    VYRO_MODEL(LibViewListCategory, MacRestAutoMappingObject)
    VYRO_NUMBER(libId, setLibId)
    VYRO_TEXT(libName, setLibName)
    VYRO_LIST(filterItems, setFilterItems)

public:
    static constexpr const char *kLibIdKey = "libId";
    static constexpr const char *kLibNameKey = "libName";
    static constexpr const char *kFilterItemsKey = "filterItems";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
