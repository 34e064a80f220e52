// The signed-in user's record as a sign-in answer gives it; it carries the ticket that
// every API request then sends.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"
#include "NetworkModel/VipInfo.h"

class UserInfoData : public MacRestAutoMappingObject {
    VYRO_MODEL(UserInfoData, MacRestAutoMappingObject)
    VYRO_NUMBER(uid, setUid)
    VYRO_TEXT(nickname, setNickname)
    VYRO_TEXT(ticket, setTicket)
    VYRO_TEXT(avatar, setAvatar)
    VYRO_NUMBER(gender, setGender)
    VYRO_TEXT(birthday, setBirthday)
    VYRO_OBJECT(VipInfo, vipInfo, setVipInfo)

public:
    // The six plain fields one to one, "vipInfo" as one nested VipInfo.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
