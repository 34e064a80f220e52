/*
 * Builds the request from the caller's dictionary, which has to name the item to remove, as
 * nothing is added to it here.
 */
#include "account/PlayRecordRemoveItemOperation.h"

VYRO_MODEL_IMPL(PlayRecordRemoveItemOperation)

std::shared_ptr<MacJsonHttpOperation>
PlayRecordRemoveItemOperation::getRemoveItemWithDelegate(QObject *delegate,
                                                         const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
