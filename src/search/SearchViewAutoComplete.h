// Auto-complete suggestions as a list under "autoCompleteArr" (the drop-down reads them from
// the envelope data of SearchViewAutoCompleteOperation instead).
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewAutoComplete : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewAutoComplete, MacRestAutoMappingObject)
    VYRO_LIST(autoCompleteArr, setAutoCompleteArr)

public:
    // Also lists the envelope's keys, which the class has no properties for: an object
    // carrying any of them does not map.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
