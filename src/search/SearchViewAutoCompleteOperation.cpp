#include "search/SearchViewAutoCompleteOperation.h"

#include "search/SearchViewAutoCompleteItem.h"

VYRO_MODEL_IMPL(SearchViewAutoCompleteOperation)

std::shared_ptr<RestObjectMapping>
SearchViewAutoCompleteOperation::makeObjectMapping(const ModelClass &self) {
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, SearchViewAutoCompleteItem::restObjectMapping(), DataKey);
    return table;
}
