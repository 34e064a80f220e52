/*
 * Maps the update check's JSON keys to the model's properties of the same names; updateDetails is
 * registered separately because it holds many values rather than one.
 */
#include "account/UpdateVersionInfo.h"

VYRO_MODEL_IMPL(UpdateVersionInfo)

std::shared_ptr<RestObjectMapping> UpdateVersionInfo::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("needUpdate"), QStringLiteral("message"),
                             QStringLiteral("updateVersion"), QStringLiteral("forceUpdate"),
                             QStringLiteral("updateUrl"), QStringLiteral("md5")});
    table->mapManyProperty(QStringLiteral("updateDetails"));
    return table;
}
