/*
 * Builds the registration POST from the caller's dictionary, passed on as it stands, and decodes
 * the answer's "data" into one UserInfoData.
 */
#include "account/UserRegisterOperation.h"

#include "NetworkModel/UserInfoData.h"

VYRO_MODEL_IMPL(UserRegisterOperation)

std::shared_ptr<RestObjectMapping>
UserRegisterOperation::makeObjectMapping(const ModelClass &self) {
    // The clone takes the connection, which keeps it out of the mapping used by plain MacJsonData
    // answers.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, UserInfoData::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UserRegisterOperation::getUserRegisterWithDelegate(QObject *delegate,
                                                   const QVariantMap &dictionary) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("POST"), Path, dictionary,
                                                restObjectMapping(), false);
}
