/*
 * Sends edited user fields and maps the answer's "data" to a UserInfoData record.
 */
#include "account/UserInfoEditOperation.h"

#include "NetworkModel/UserInfoData.h"

VYRO_MODEL_IMPL(UserInfoEditOperation)

std::shared_ptr<RestObjectMapping>
UserInfoEditOperation::makeObjectMapping(const ModelClass &self) {
    // The record mapping goes onto a clone, so the base table shared with the other answer classes
    // keeps its plain "data".
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, UserInfoData::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UserInfoEditOperation::getUserInfoEditWithDelegate(QObject *delegate,
                                                   const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("POST"), Path, dictionary,
                                                restObjectMapping(), false);
}
