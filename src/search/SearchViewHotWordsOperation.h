// The hot-word answer: "data" is the service's list of words, kept as it came.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

class SearchViewHotWordsOperation : public MacJsonData {
    VYRO_MODEL(SearchViewHotWordsOperation, MacJsonData)

public:
    static inline const QString Path = QStringLiteral("v1/search/getHotWords");

    // GET "v1/search/getHotWords", not started; the answer goes to `delegate`.
    static std::shared_ptr<MacJsonHttpOperation> getHotWordsWithDelegate(QObject *delegate);
};
