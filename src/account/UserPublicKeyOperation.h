// The server's RSA public key answer: "data" keeps the parsed JSON value, whose
// "publicKey" is the PEM text of a certificate.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UserPublicKeyOperation : public MacJsonData {
    VYRO_MODEL(UserPublicKeyOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/getRSAPublicKey");

    // GET "v1/user/getRSAPublicKey" with the default parameters only, not started.
    static std::shared_ptr<MacJsonHttpOperation> getUserPublicKeyWithDelegate(QObject *delegate);
};
