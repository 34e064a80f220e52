/*
 * Builds the hot-word request, a GET without parameters whose answer is read through this class's
 * own mapping.
 */
#include "search/SearchViewHotWordsOperation.h"

VYRO_MODEL_IMPL(SearchViewHotWordsOperation)

std::shared_ptr<MacJsonHttpOperation>
SearchViewHotWordsOperation::getHotWordsWithDelegate(QObject *delegate) {
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"), Path, {},
                                                restObjectMapping(), false);
}
