/*
 * Maps five JSON keys of a list entry to the properties of the same names, so an answer fills the
 * model without hand-written parsing.
 */
#include "browse/AssembleData.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(AssembleData)

std::shared_ptr<RestObjectMapping> AssembleData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    for (const char *key : {"videoId", "imageUrl", "videoName", "videoDesc", "publishDate"})
        table->mapOneKey(QString::fromLatin1(key), QString::fromLatin1(key));
    return table;
}
