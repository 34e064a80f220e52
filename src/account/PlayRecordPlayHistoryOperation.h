// The account's play history on the server: "data" is a list of groups.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class PlayRecordPlayHistoryOperation : public MacJsonData {
    VYRO_MODEL(PlayRecordPlayHistoryOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/playHistory");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/user/playHistory" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getPlayHistoryWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
