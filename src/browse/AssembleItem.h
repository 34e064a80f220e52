// One row of a related-video or camera list: its layout ("single", "grid" or "row",
// compared without regard to case) and its entries (AssembleData), in display order.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class AssembleData;
class LHSafeMutableArray;

class AssembleItem : public MacRestAutoMappingObject {
    VYRO_MODEL(AssembleItem, MacRestAutoMappingObject)
    VYRO_TEXT(type, setType)
    VYRO_LIST(templateData, setTemplateData)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // The entries (null when the row has none) and one of them (null out of range).
    std::shared_ptr<LHSafeMutableArray> entries() const { return templateData().safeList(); }
    std::shared_ptr<AssembleData> entryAt(qint64 index) const;
    qint64 entryCount() const;
};
