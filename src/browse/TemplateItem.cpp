/*
 * Maps a row's type as a plain value and its templateData as a list of TemplateData, whose own
 * table adds the nested ext entries.
 */
#include "browse/TemplateItem.h"

#include "browse/TemplateData.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(TemplateItem)

std::shared_ptr<RestObjectMapping> TemplateItem::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneKey(QStringLiteral("type"), QStringLiteral("type"));
    table->connectMany(QStringLiteral("templateData"), TemplateData::restObjectMapping(),
                       QStringLiteral("templateData"));
    return table;
}
