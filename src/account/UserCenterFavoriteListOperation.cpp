/*
 * Builds the favourites list request and the mapping that turns its answer into items.
 */
#include "account/UserCenterFavoriteListOperation.h"

#include "account/UserCenterFavoriteItem.h"

VYRO_MODEL_IMPL(UserCenterFavoriteListOperation)

std::shared_ptr<RestObjectMapping>
UserCenterFavoriteListOperation::makeObjectMapping(const ModelClass &self) {
    // The base table is cloned so that the list relation belongs to this class and the mapping of
    // MacJsonData stays unchanged.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, UserCenterFavoriteItem::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UserCenterFavoriteListOperation::getFavoriteListWithDelegate(QObject *delegate,
                                                             const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
