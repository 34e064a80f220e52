// The hot-word answer: "data" is the service's list of words, kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class SearchViewHotWordsOperation : public MacJsonData {
    VYRO_MODEL(SearchViewHotWordsOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/search/getHotWords");
};
