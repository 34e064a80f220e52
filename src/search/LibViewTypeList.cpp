/*
 * Maps a row of posters, copying its kind as a plain value and turning its poster entries into
 * LibViewTypeItem objects.
 */
#include "search/LibViewTypeList.h"

#include "search/LibViewTypeItem.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewTypeList)

std::shared_ptr<RestObjectMapping> LibViewTypeList::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QString::fromLatin1(kTypeKey)});
    // The same constant serves as both names, so key and property must stay spelt alike.
    table->connectMany(QString::fromLatin1(kTemplateDataKey), LibViewTypeItem::restObjectMapping(),
                       QString::fromLatin1(kTemplateDataKey));
    return table;
}
