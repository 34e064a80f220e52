/*
 * Maps the JSON keys definition, name and url one to one onto the model's properties of the same
 * names.
 */
#include "player/VideoSource.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(VideoSource)

std::shared_ptr<RestObjectMapping> VideoSource::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties(
        {QStringLiteral("definition"), QStringLiteral("name"), QStringLiteral("url")});
    return table;
}
