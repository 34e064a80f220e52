// One row of a template page: its row type (which selects the cell) and its items.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class TemplateItem : public MacRestAutoMappingObject {
    VYRO_MODEL(TemplateItem, MacRestAutoMappingObject)
    VYRO_TEXT(type, setType)
    VYRO_LIST(templateData, setTemplateData)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
