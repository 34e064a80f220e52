// The update check's answer: whether a newer version is offered or required, where its
// installer is, its checksum and the lines that describe it.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class UpdateVersionInfo : public MacRestAutoMappingObject {
    VYRO_MODEL(UpdateVersionInfo, MacRestAutoMappingObject)
    VYRO_NUMBER(needUpdate, setNeedUpdate)
    VYRO_TEXT(message, setMessage)
    VYRO_TEXT(updateVersion, setUpdateVersion)
    VYRO_NUMBER(forceUpdate, setForceUpdate)
    VYRO_TEXT(updateUrl, setUpdateUrl)
    VYRO_TEXT(md5, setMd5)
    VYRO_LIST(updateDetails, setUpdateDetails)

public:
    // Each field from the key of its name; "updateDetails" only when it is a list.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
