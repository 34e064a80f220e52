/*
 * Describes the update check's request and reply: the general reply mapping is extended so that
 * its data key is read as an UpdateVersionInfo.
 */
#include "account/UpdateVersionInfoOperation.h"

#include "account/UpdateVersionInfo.h"

VYRO_MODEL_IMPL(UpdateVersionInfoOperation)

std::shared_ptr<RestObjectMapping>
UpdateVersionInfoOperation::makeObjectMapping(const ModelClass &self) {
    // Working on a clone keeps the added connection out of MacJsonData's own mapping.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, UpdateVersionInfo::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, {},
                                                restObjectMapping(), false);
}
