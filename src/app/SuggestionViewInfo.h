// The help answer's data: the help messages in the order they are shown.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SuggestionViewInfo : public MacRestAutoMappingObject {
    VYRO_MODEL(SuggestionViewInfo, MacRestAutoMappingObject)
    VYRO_LIST(messages, setMessages)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
