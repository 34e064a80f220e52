/*
 * Requests the public key without parameters of its own and decodes the answer with the mapping
 * inherited from MacJsonData.
 */
#include "account/UserPublicKeyOperation.h"

VYRO_MODEL_IMPL(UserPublicKeyOperation)

std::shared_ptr<MacJsonHttpOperation>
UserPublicKeyOperation::getUserPublicKeyWithDelegate(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, {},
                                                restObjectMapping(), false);
}
