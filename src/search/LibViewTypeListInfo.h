// One page of a catalogue: the number of items of the whole result and this page's rows
// (LibViewTypeList) in display order.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewTypeListInfo : public MacRestAutoMappingObject {
    VYRO_MODEL(LibViewTypeListInfo, MacRestAutoMappingObject)
    VYRO_NUMBER(total, setTotal)
    VYRO_LIST(items, setItems)

public:
    static constexpr const char *kTotalKey = "total";
    static constexpr const char *kItemsKey = "items";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // The total as a 32-bit integer; 0 when the answer had none.
    qint32 totalValue() const { return qint32(total().integer()); }
};
