// The help messages' endpoint: "data" is one SuggestionViewInfo.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class SuggestionViewInfoOperation : public MacJsonData {
    VYRO_MODEL(SuggestionViewInfoOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/helper/feedback");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET "v1/helper/feedback" with the default parameters only, caching off, not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getSuggestionViewInfoWithDelegate(QObject *delegate);
};
