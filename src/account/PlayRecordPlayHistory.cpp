/*
 * Reads a group in two steps: its type and type name as plain values, then "videos" as a list
 * whose elements go through the PlayRecordItem table.
 */
#include "account/PlayRecordPlayHistory.h"

#include "account/PlayRecordItem.h"

VYRO_MODEL_IMPL(PlayRecordPlayHistory)

std::shared_ptr<RestObjectMapping>
PlayRecordPlayHistory::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("type"), QStringLiteral("typeName")});
    table->connectMany(QStringLiteral("videos"), PlayRecordItem::restObjectMapping(),
                       QStringLiteral("videos"));
    return table;
}
