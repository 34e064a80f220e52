// The search-result answer: "data" is one SearchViewResult.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class SearchViewResultOperation : public MacJsonData {
    VYRO_MODEL(SearchViewResultOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/search/getResult");
    static inline const QString KeywordsKey = QStringLiteral("keywords");

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
