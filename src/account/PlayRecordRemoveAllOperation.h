// Clears the account's play history on the server; "data" is kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class PlayRecordRemoveAllOperation : public MacJsonData {
    VYRO_MODEL(PlayRecordRemoveAllOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/user/removeAllPlayHistory");

    // GET "v1/user/removeAllPlayHistory", not started.
    static std::shared_ptr<MacJsonHttpOperation> getRemoveAllWithDelegate(QObject *delegate);
};
