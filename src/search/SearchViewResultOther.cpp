/*
 * Builds the mapping for one row of other videos: type is plain text, and templateData becomes a
 * list of SearchViewResultOtherTemplateData, the poster items of the grid.
 */
#include "search/SearchViewResultOther.h"
#include "search/SearchViewResultOtherTemplateData.h"

VYRO_MODEL_IMPL(SearchViewResultOther)

std::shared_ptr<RestObjectMapping>
SearchViewResultOther::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({QStringLiteral("type")});
    table->connectMany(QStringLiteral("templateData"),
                       SearchViewResultOtherTemplateData::restObjectMapping(),
                       QStringLiteral("templateData"));
    return table;
}
