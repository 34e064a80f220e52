// Synchronises the account's favourites with the server; "data" is kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserCenterSynchronousOperation : public MacJsonData {
    VYRO_MODEL(UserCenterSynchronousOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/sync");

    // GET "v1/user/sync" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getSynchronousWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
