/*
 * Supplies the add-favourite request with its method, path and answer mapping; the delegate and
 * the parameters pass through from the caller.
 */
#include "account/UserCenterAddFavoriteItemOperation.h"

VYRO_MODEL_IMPL(UserCenterAddFavoriteItemOperation)

std::shared_ptr<MacJsonHttpOperation>
UserCenterAddFavoriteItemOperation::getAddFavoriteItemWithDelegate(QObject *delegate,
                                                                   const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
