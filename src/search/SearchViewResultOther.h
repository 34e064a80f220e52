// One row of other matching videos in the search result.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewResultOther : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewResultOther, MacRestAutoMappingObject)
    VYRO_TEXT(type, setType)
    VYRO_LIST(templateData, setTemplateData)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
