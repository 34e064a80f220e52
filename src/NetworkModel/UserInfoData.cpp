/*
 * Describes how a user record is filled from JSON: plain fields by their own names, the membership
 * part through VipInfo's mapping.
 */
#include "NetworkModel/UserInfoData.h"

VYRO_MODEL_IMPL(UserInfoData)

std::shared_ptr<RestObjectMapping> UserInfoData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("uid"), QStringLiteral("nickname"),
                             QStringLiteral("ticket"), QStringLiteral("avatar"),
                             QStringLiteral("gender"), QStringLiteral("birthday")});
    // Membership keys are therefore listed in VipInfo's table, not here.
    table->connectOne(QStringLiteral("vipInfo"), VipInfo::restObjectMapping(),
                      QStringLiteral("vipInfo"));
    return table;
}
