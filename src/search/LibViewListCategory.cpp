/*
 * Describes how one library's entry is read: id and name as plain properties, the filter kinds
 * through LibViewFilterList's mapping, which in turn reads their values.
 */
#include "search/LibViewListCategory.h"

#include "search/LibViewFilterList.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewListCategory)

std::shared_ptr<RestObjectMapping> LibViewListCategory::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QString::fromLatin1(kLibIdKey), QString::fromLatin1(kLibNameKey)});
    // Key and property again share one name.
    table->connectMany(QString::fromLatin1(kFilterItemsKey), LibViewFilterList::restObjectMapping(),
                       QString::fromLatin1(kFilterItemsKey));
    return table;
}
