// The registration answer: "data" is the new user's record.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserRegisterOperation : public MacJsonData {
    VYRO_MODEL(UserRegisterOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/reg");

    // POST "v1/user/reg" with the dictionary's parameters (multipart form), not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUserRegisterWithDelegate(QObject *delegate, const QVariantMap &dictionary);

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
