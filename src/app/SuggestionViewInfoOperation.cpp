/*
 * Builds the unstarted help request and the mapping that reads its "data" as one
 * SuggestionViewInfo.
 */
#include "app/SuggestionViewInfoOperation.h"

#include "app/SuggestionViewInfo.h"

VYRO_MODEL_IMPL(SuggestionViewInfoOperation)

std::shared_ptr<RestObjectMapping>
SuggestionViewInfoOperation::makeObjectMapping(const ModelClass &self) {
    // Cloned so that the connection added below stays out of MacJsonData's own mapping.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, SuggestionViewInfo::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
SuggestionViewInfoOperation::getSuggestionViewInfoWithDelegate(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, {},
                                                restObjectMapping(), false);
}
