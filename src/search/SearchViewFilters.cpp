/*
 * Builds the mapping that turns one filter kind of the answer into a model: type and name are
 * plain properties, and filterItems becomes a list of SearchViewFilterItem objects.
 */
#include "search/SearchViewFilters.h"
#include "search/SearchViewFilterItem.h"

VYRO_MODEL_IMPL(SearchViewFilters)

std::shared_ptr<RestObjectMapping> SearchViewFilters::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("filterType"), QStringLiteral("filterName")});
    table->connectMany(QStringLiteral("filterItems"), SearchViewFilterItem::restObjectMapping(),
                       QStringLiteral("filterItems"));
    return table;
}
