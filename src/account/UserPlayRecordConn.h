// The account's play records on the server in the records' own form: the list, and the
// heartbeat that adds one. Both answers' "data" is a list of UserPlayRecordData.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserPlayRecordConn : public MacJsonData {
    VYRO_MODEL(UserPlayRecordConn, MacJsonData)

public:
    static inline const QString ListPath = QStringLiteral("user/playHistory");
    static inline const QString HeartbeatPath = QStringLiteral("user/heartbeat");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    static QString key() { return QStringLiteral("UserPlayRecordConn"); }

    // GET "user/playHistory", not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate);
    // GET "user/heartbeat" with "videoId" and "isEnd" as decimal texts and "playTime" as
    // given, not started.
    static std::shared_ptr<MacJsonHttpOperation> addRecord(QObject *delegate, qint32 videoId,
                                                           const QVariant &playTime, qint32 isEnd);
};
