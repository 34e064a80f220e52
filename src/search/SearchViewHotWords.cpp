/*
 * Builds a mapping with one plain property, because hotwordsArr is text and not a list.
 */
#include "search/SearchViewHotWords.h"

VYRO_MODEL_IMPL(SearchViewHotWords)

std::shared_ptr<RestObjectMapping> SearchViewHotWords::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperty(QStringLiteral("hotwordsArr"));
    return table;
}
