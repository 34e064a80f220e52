// One group of the server's play records in the records' own form.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class UserPlayRecordData : public MacRestAutoMappingObject {
    VYRO_MODEL(UserPlayRecordData, MacRestAutoMappingObject)
    VYRO_NUMBER(type, setType)
    VYRO_TEXT(typeName, setTypeName)
    VYRO_LIST(videos, setVideos)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
