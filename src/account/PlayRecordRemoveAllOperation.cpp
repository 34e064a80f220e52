/*
 * Builds the request with an empty query; the class declares no mapping of its own for the answer.
 */
#include "account/PlayRecordRemoveAllOperation.h"

VYRO_MODEL_IMPL(PlayRecordRemoveAllOperation)

std::shared_ptr<MacJsonHttpOperation>
PlayRecordRemoveAllOperation::getRemoveAllWithDelegate(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, {},
                                                restObjectMapping(), false);
}
