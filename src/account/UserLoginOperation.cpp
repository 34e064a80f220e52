/*
 * Sends the sign-in parameters and maps the answer's "data" to UserInfoData, which UserInfoMgr
 * reads back as the signed-in user.
 */
#include "account/UserLoginOperation.h"

#include "NetworkModel/UserInfoData.h"

VYRO_MODEL_IMPL(UserLoginOperation)

std::shared_ptr<RestObjectMapping> UserLoginOperation::makeObjectMapping(const ModelClass &self) {
    // The clone takes the record mapping, so the base table stays unchanged for other answers.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, UserInfoData::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UserLoginOperation::getUserLoginWithDelegate(QObject *delegate, const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("POST"), Path, dictionary,
                                                restObjectMapping(), false);
}
