#include "search/SearchViewResultOperation.h"

#include "search/SearchViewResult.h"

VYRO_MODEL_IMPL(SearchViewResultOperation)

std::shared_ptr<RestObjectMapping>
SearchViewResultOperation::makeObjectMapping(const ModelClass &self) {
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(DataKey, SearchViewResult::restObjectMapping(), DataKey);
    return table;
}
