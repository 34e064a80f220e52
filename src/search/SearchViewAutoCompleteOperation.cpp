/*
 * Describes the suggestion answer and prepares the request that fetches it.
 */
#include "search/SearchViewAutoCompleteOperation.h"

#include "search/SearchViewAutoCompleteItem.h"

VYRO_MODEL_IMPL(SearchViewAutoCompleteOperation)

std::shared_ptr<RestObjectMapping>
SearchViewAutoCompleteOperation::makeObjectMapping(const ModelClass &self) {
    // Works on a clone, so the list added under "data" does not end up in the table of
    // MacJsonData.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, SearchViewAutoCompleteItem::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
SearchViewAutoCompleteOperation::getAutoCompleteWithDelegate(QObject *delegate,
                                                             const QString &keyword) {
    QVariantMap params;
    // A null keyword leaves the parameter out altogether, while an empty one is still sent.
    if (!keyword.isNull())
        params.insert(KeywordsKey, keyword);
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, params,
                                                restObjectMapping(), false);
}
