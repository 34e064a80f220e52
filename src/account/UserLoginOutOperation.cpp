/*
 * Pairs the sign-out path with this class's mapping; UserInfoMgr supplies the ticket parameter and
 * starts the operation.
 */
#include "account/UserLoginOutOperation.h"

VYRO_MODEL_IMPL(UserLoginOutOperation)

std::shared_ptr<MacJsonHttpOperation>
UserLoginOutOperation::getUserLoginOutWithDelegate(QObject *delegate,
                                                   const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
