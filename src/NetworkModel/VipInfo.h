// The membership part of the signed-in user's record.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class VipInfo : public MacRestAutoMappingObject {
    VYRO_MODEL(VipInfo, MacRestAutoMappingObject)
    VYRO_NUMBER(isVip, setIsVip)
    VYRO_TEXT(vipExpiretime, setVipExpiretime)
    VYRO_NUMBER(isRenew, setIsRenew)

public:
    // Each field from the JSON key of its name; other membership keys are ignored.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
