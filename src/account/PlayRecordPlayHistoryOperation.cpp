/*
 * Builds the GET request for the grouped history and the table for its answer. Each element of
 * "data" goes through the PlayRecordPlayHistory table, which in turn reads the group's videos as
 * PlayRecordItem objects.
 */
#include "account/PlayRecordPlayHistoryOperation.h"

#include "account/PlayRecordPlayHistory.h"

VYRO_MODEL_IMPL(PlayRecordPlayHistoryOperation)

std::shared_ptr<RestObjectMapping>
PlayRecordPlayHistoryOperation::makeObjectMapping(const ModelClass &self) {
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, PlayRecordPlayHistory::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
PlayRecordPlayHistoryOperation::getPlayHistoryWithDelegate(QObject *delegate,
                                                           const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
