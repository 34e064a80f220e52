// The sign-in answer: "data" is the signed-in user's record.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserLoginOperation : public MacJsonData {
    VYRO_MODEL(UserLoginOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/login");

    // POST "v1/user/login" with the dictionary's parameters (multipart form), not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUserLoginWithDelegate(QObject *delegate, const QVariantMap &dictionary);

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
