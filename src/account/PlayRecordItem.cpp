/*
 * Names the eight properties to map, one for each declared in the class, so a property renamed or
 * added there has to be changed here too.
 */
#include "account/PlayRecordItem.h"

VYRO_MODEL_IMPL(PlayRecordItem)

std::shared_ptr<RestObjectMapping> PlayRecordItem::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("time"), QStringLiteral("title"),
                             QStringLiteral("image"), QStringLiteral("videoId"),
                             QStringLiteral("recordTime"), QStringLiteral("from"),
                             QStringLiteral("isEnd"), QStringLiteral("imgUrl")});
    return table;
}
