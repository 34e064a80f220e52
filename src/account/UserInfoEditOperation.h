// The answer to a user-record edit: "data" is the updated record.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserInfoEditOperation : public MacJsonData {
    VYRO_MODEL(UserInfoEditOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/editUserInfo");

    // POST "v1/user/editUserInfo" with the dictionary's parameters (multipart form), not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUserInfoEditWithDelegate(QObject *delegate, const QVariantMap &dictionary);

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
