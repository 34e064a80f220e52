/*
 * Builds the play history and heartbeat requests and decodes both answers with one shared mapping,
 * so a change in makeObjectMapping affects the two alike. The delegate is handed straight to the
 * operation.
 */
#include "account/UserPlayRecordConn.h"

#include "account/UserPlayRecordData.h"

VYRO_MODEL_IMPL(UserPlayRecordConn)

std::shared_ptr<RestObjectMapping> UserPlayRecordConn::makeObjectMapping(const ModelClass &self) {
    // The list connection goes onto a clone, so the mapping that MacJsonData itself uses stays
    // without it.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, UserPlayRecordData::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> UserPlayRecordConn::buildOperation(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), ListPath, {},
                                                restObjectMapping(), false);
}

std::shared_ptr<MacJsonHttpOperation> UserPlayRecordConn::addRecord(QObject *delegate,
                                                                    qint32 videoId,
                                                                    const QVariant &playTime,
                                                                    qint32 isEnd) {
    // A videoId of 42 and an isEnd of 1 go out as "42" and "1", while playTime keeps the caller's
    // type.
    const QVariantMap params{{QStringLiteral("videoId"), QString::number(videoId)},
                             {QStringLiteral("playTime"), playTime},
                             {QStringLiteral("isEnd"), QString::number(isEnd)}};
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), HeartbeatPath,
                                                params, restObjectMapping(), false);
}
