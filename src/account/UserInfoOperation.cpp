/*
 * Fetches the user's record and maps the answer's "data" to UserInfoData.
 */
#include "account/UserInfoOperation.h"

#include "NetworkModel/UserInfoData.h"

VYRO_MODEL_IMPL(UserInfoOperation)

std::shared_ptr<RestObjectMapping> UserInfoOperation::makeObjectMapping(const ModelClass &self) {
    // Cloning first keeps the record mapping out of the base table, which answers without a record
    // also build on.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, UserInfoData::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UserInfoOperation::getUserInfoWithDelegate(QObject *delegate, const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, dictionary,
                                                restObjectMapping(), false);
}
