/*
 * Builds the mapping for the data of a search answer. The two numbers are mapped by name, while
 * each of the three lists is connected to the mapping of its element class, so programmes, other
 * videos and filters arrive as model objects of their own.
 */
#include "search/SearchViewResult.h"
#include "search/SearchViewFilters.h"
#include "search/SearchViewResultOther.h"
#include "search/SearchViewResultRelate.h"

VYRO_MODEL_IMPL(SearchViewResult)

std::shared_ptr<RestObjectMapping> SearchViewResult::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("hasRelatedVideo"), QStringLiteral("total")});
    table->connectMany(QStringLiteral("relatedVideos"), SearchViewResultRelate::restObjectMapping(),
                       QStringLiteral("relatedVideos"));
    table->connectMany(QStringLiteral("otherVideos"), SearchViewResultOther::restObjectMapping(),
                       QStringLiteral("otherVideos"));
    table->connectMany(QStringLiteral("filters"), SearchViewFilters::restObjectMapping(),
                       QStringLiteral("filters"));
    return table;
}
