// The search-result answer: "data" is one SearchViewResult.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class SearchViewResultOperation : public MacJsonData {
    VYRO_MODEL(SearchViewResultOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/search/getResult");
    static inline const QString KeywordsKey = QStringLiteral("keywords");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // GET "v1/search/getResult" with "keywords" and then every entry of `extra` over it,
    // not started. Building it pushes the keyword onto the search-word back stack.
    static std::shared_ptr<MacJsonHttpOperation>
    getResultWithDelegate(QObject *delegate, const QString &keyword, const QVariantMap &extra = {});
};
