/*
 * Pairs the favourite-removal path with this class's mapping; no makeObjectMapping is defined
 * here, so no record class is tied to "data".
 */
#include "account/UserCenterRemoveFavoriteItemOperation.h"

VYRO_MODEL_IMPL(UserCenterRemoveFavoriteItemOperation)

std::shared_ptr<MacJsonHttpOperation>
UserCenterRemoveFavoriteItemOperation::getRemoveFavoriteItemWithDelegate(
    QObject *delegate, const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
