// The auto-complete answer: "data" is a list of suggestions.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class SearchViewAutoCompleteOperation : public MacJsonData {
    VYRO_MODEL(SearchViewAutoCompleteOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/search/getAutoComplete");
    static inline const QString KeywordsKey = QStringLiteral("keywords");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/search/getAutoComplete" with "keywords", not started.
    static std::shared_ptr<MacJsonHttpOperation>
    getAutoCompleteWithDelegate(QObject *delegate, const QString &keyword);
};
