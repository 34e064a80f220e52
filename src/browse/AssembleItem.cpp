/*
 * Maps a row's layout name and its nested entries, and reads those entries so that a row without a
 * list counts 0 and yields null.
 */
#include "browse/AssembleItem.h"

#include "browse/AssembleData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(AssembleItem)

std::shared_ptr<RestObjectMapping> AssembleItem::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneKey(QStringLiteral("type"), QStringLiteral("type"));
    // The elements are built with AssembleData's own mapping, which is what lets entryAt read them
    // back as AssembleData.
    table->connectMany(QStringLiteral("templateData"), AssembleData::restObjectMapping(),
                       QStringLiteral("templateData"));
    return table;
}

std::shared_ptr<AssembleData> AssembleItem::entryAt(qint64 index) const {
    const auto list = entries();
    return list ? list->objectAt<AssembleData>(index) : nullptr;
}

qint64 AssembleItem::entryCount() const {
    const auto list = entries();
    return list ? list->count() : 0;
}
