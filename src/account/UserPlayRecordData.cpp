/*
 * Decodes a group whose type and typeName are taken by name, while the elements of "videos" go
 * through UserPlayRecordVideo's own mapping.
 */
#include "account/UserPlayRecordData.h"

#include "account/UserPlayRecordVideo.h"

VYRO_MODEL_IMPL(UserPlayRecordData)

std::shared_ptr<RestObjectMapping> UserPlayRecordData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("type"), QStringLiteral("typeName")});
    table->connectMany(QStringLiteral("videos"), UserPlayRecordVideo::restObjectMapping(),
                       QStringLiteral("videos"));
    return table;
}
