// The sign-out answer; its "data" is kept as it came and nobody reads it.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserLoginOutOperation : public MacJsonData {
    VYRO_MODEL(UserLoginOutOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/logout");

    // GET "v1/user/logout" with the dictionary's parameters (query), not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUserLoginOutWithDelegate(QObject *delegate, const QVariantMap &dictionary);
};
