// The user-record answer: "data" is the user's record.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserInfoOperation : public MacJsonData {
    VYRO_MODEL(UserInfoOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/getUserInfo");

    // GET "v1/user/getUserInfo" with the dictionary's parameters (query), not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUserInfoWithDelegate(QObject *delegate, const QVariantMap &dictionary);

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
