/*
 * Extends a clone of the VideoSource mapping with the live ids, so the inherited fields are read
 * as before and the base table stays unchanged.
 */
#include "player/LiveSource.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LiveSource)

std::shared_ptr<RestObjectMapping> LiveSource::makeObjectMapping(const ModelClass &self) {
    auto table = VideoSource::restObjectMapping()->cloneWithClass(self);
    table->mapOneProperties({QStringLiteral("sourceId"), QStringLiteral("streamid"),
                             QStringLiteral("cameraid"), QStringLiteral("lcid")});
    return table;
}
