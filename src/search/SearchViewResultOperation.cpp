/*
 * Reads a search answer as the MacJsonData envelope with a SearchViewResult under its data key,
 * and builds the request that fetches it.
 */
#include "search/SearchViewResultOperation.h"

#include "search/SearchViewResult.h"
#include "search/SearchWordBuffer.h"

VYRO_MODEL_IMPL(SearchViewResultOperation)

std::shared_ptr<RestObjectMapping>
SearchViewResultOperation::makeObjectMapping(const ModelClass &self) {
    // The clone keeps the envelope's entries, so only the data key has to be connected here.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, SearchViewResult::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
SearchViewResultOperation::getResultWithDelegate(QObject *delegate, const QString &keyword,
                                                 const QVariantMap &extra) {
    QVariantMap params;
    // A null keyword sends no such parameter, whereas an empty one is still sent.
    if (!keyword.isNull())
        params.insert(KeywordsKey, keyword);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        params.insert(it.key(), it.value());
    // The stack gets the keyword argument itself, even when an entry of extra has replaced the
    // parameter.
    SearchWordBuffer::singleton().pushSearchWord(keyword);
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, params,
                                                restObjectMapping(), false);
}
