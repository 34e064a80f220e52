// The account's favourites on the server: "data" is a list of items.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserCenterFavoriteListOperation : public MacJsonData {
    VYRO_MODEL(UserCenterFavoriteListOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/favoriteList");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/user/favoriteList" with the dictionary as its query, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getFavoriteListWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
