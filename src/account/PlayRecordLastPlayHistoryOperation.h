// The account's latest play history on the server: "data" is a list of items.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class PlayRecordLastPlayHistoryOperation : public MacJsonData {
    VYRO_MODEL(PlayRecordLastPlayHistoryOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/lastestPlayHistory");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/user/lastestPlayHistory" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getLastPlayHistoryWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
