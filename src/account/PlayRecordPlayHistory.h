// One group of the account's play history on the server: its type and its videos.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class PlayRecordPlayHistory : public MacRestAutoMappingObject {
    VYRO_MODEL(PlayRecordPlayHistory, MacRestAutoMappingObject)
    VYRO_NUMBER(type, setType)
    VYRO_TEXT(typeName, setTypeName)
    VYRO_LIST(videos, setVideos)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
