// Removes a favourite of the account on the server; "data" is kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserCenterRemoveFavoriteItemOperation : public MacJsonData {
    VYRO_MODEL(UserCenterRemoveFavoriteItemOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/removeFavorite");

    // GET "v1/user/removeFavorite" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getRemoveFavoriteItemWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
