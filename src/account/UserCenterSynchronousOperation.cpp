/*
 * Pairs the favourites synchronisation path with this class's mapping; no makeObjectMapping is
 * defined here, so "data" is not tied to a record class.
 */
#include "account/UserCenterSynchronousOperation.h"

VYRO_MODEL_IMPL(UserCenterSynchronousOperation)

std::shared_ptr<MacJsonHttpOperation>
UserCenterSynchronousOperation::getSynchronousWithDelegate(QObject *delegate,
                                                           const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
