#include "browse/TemplateData.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(TemplateData)

std::shared_ptr<RestObjectMapping> TemplateData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    for (const char *key : {"name", "jumpType", "picUrl", "playUrl", "icon", "tag", "desc",
                            "commonId", "webUrl", "bgcolor"})
        table->mapOneKey(QString::fromLatin1(key), QString::fromLatin1(key));
    // Sub-entries are items of the same kind, to any depth. The table refers to itself;
    // it is built once and kept for the whole run.
    table->connectMany(QStringLiteral("ext"), table, QStringLiteral("ext"));
    return table;
}
