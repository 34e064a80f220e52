/*
 * Maps the help answer's "messages" onto the model's list as a to-many property.
 */
#include "app/SuggestionViewInfo.h"

VYRO_MODEL_IMPL(SuggestionViewInfo)

std::shared_ptr<RestObjectMapping> SuggestionViewInfo::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapManyProperty(QStringLiteral("messages"));
    return table;
}
