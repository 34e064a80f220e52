/*
 * Maps five JSON keys of a channel to the properties of the same names, the numeric ones and the
 * texts alike.
 */
#include "browse/ChannelData.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(ChannelData)

std::shared_ptr<RestObjectMapping> ChannelData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    for (const char *key : {"type", "channelId", "channelName", "iconUrl", "iconSelectUrl"})
        table->mapOneKey(QString::fromLatin1(key), QString::fromLatin1(key));
    return table;
}
