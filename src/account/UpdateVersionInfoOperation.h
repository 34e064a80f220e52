// The update check's endpoint: "data" is one UpdateVersionInfo.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class UpdateVersionInfoOperation : public MacJsonData {
    VYRO_MODEL(UpdateVersionInfoOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/detect/update");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/detect/update" with the default parameters only, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getUpdateVersionInfoWithDelegate(QObject *delegate);
};
