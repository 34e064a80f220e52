// Removes one item of the account's play history on the server; "data" is kept as it
// came. The path starts at the API server's host, not below its base URL.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class PlayRecordRemoveItemOperation : public MacJsonData {
    VYRO_MODEL(PlayRecordRemoveItemOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("/v1/user/removePlayHistory");

    // GET "/v1/user/removePlayHistory" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getRemoveItemWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
