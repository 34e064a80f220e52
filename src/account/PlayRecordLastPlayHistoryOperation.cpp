/*
 * Builds the GET request and the table that reads its answer, in which each element of "data" goes
 * through the PlayRecordItem table.
 */
#include "account/PlayRecordLastPlayHistoryOperation.h"

#include "account/PlayRecordItem.h"

VYRO_MODEL_IMPL(PlayRecordLastPlayHistoryOperation)

std::shared_ptr<RestObjectMapping>
PlayRecordLastPlayHistoryOperation::makeObjectMapping(const ModelClass &self) {
    // Working on a clone keeps the list connection below out of the table that belongs to
    // MacJsonData itself.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, PlayRecordItem::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
PlayRecordLastPlayHistoryOperation::getLastPlayHistoryWithDelegate(QObject *delegate,
                                                                   const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
