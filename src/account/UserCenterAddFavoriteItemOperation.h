// Adds a favourite to the account on the server; "data" is kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserCenterAddFavoriteItemOperation : public MacJsonData {
    VYRO_MODEL(UserCenterAddFavoriteItemOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/addFavorite");

    // GET "v1/user/addFavorite" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getAddFavoriteItemWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
