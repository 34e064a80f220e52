/*
 * Maps one page of a catalogue, its total as a plain value and its rows as LibViewTypeList
 * objects.
 */
#include "search/LibViewTypeListInfo.h"

#include "search/LibViewTypeList.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewTypeListInfo)

std::shared_ptr<RestObjectMapping> LibViewTypeListInfo::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QString::fromLatin1(kTotalKey)});
    // The row mapping nests the poster mapping in turn, so the page is mapped to its full depth.
    table->connectMany(QString::fromLatin1(kItemsKey), LibViewTypeList::restObjectMapping(),
                       QString::fromLatin1(kItemsKey));
    return table;
}
