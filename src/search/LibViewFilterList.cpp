/*
 * Describes how one filter kind is read from the answer: label and parameter name as plain
 * properties, the values as nested objects.
 */
#include "search/LibViewFilterList.h"

#include "search/LibViewFilterItem.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewFilterList)

std::shared_ptr<RestObjectMapping> LibViewFilterList::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties(
        {QString::fromLatin1(kFilterNameKey), QString::fromLatin1(kFilterTypeKey)});
    // The JSON key and the property share the name.
    table->connectMany(QString::fromLatin1(kFiltersKey), LibViewFilterItem::restObjectMapping(),
                       QString::fromLatin1(kFiltersKey));
    return table;
}
