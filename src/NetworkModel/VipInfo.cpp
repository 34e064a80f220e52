/*
 * Lists the membership keys read from JSON; a new field needs its name added here too.
 */
#include "NetworkModel/VipInfo.h"

VYRO_MODEL_IMPL(VipInfo)

std::shared_ptr<RestObjectMapping> VipInfo::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties(
        {QStringLiteral("isVip"), QStringLiteral("vipExpiretime"), QStringLiteral("isRenew")});
    return table;
}
