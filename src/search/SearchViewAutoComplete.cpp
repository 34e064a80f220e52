/*
 * Builds the mapping for an object that holds its suggestions under "autoCompleteArr".
 */
#include "search/SearchViewAutoComplete.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "search/SearchViewAutoCompleteItem.h"

VYRO_MODEL_IMPL(SearchViewAutoComplete)

std::shared_ptr<RestObjectMapping>
SearchViewAutoComplete::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties(
        {MacJsonData::ErrCodeKey, MacJsonData::ErrMsgKey, MacJsonData::DataKey});
    // Source key and property share one name; each element is mapped with the table of
    // SearchViewAutoCompleteItem.
    table->connectMany(QStringLiteral("autoCompleteArr"),
                       SearchViewAutoCompleteItem::restObjectMapping(),
                       QStringLiteral("autoCompleteArr"));
    return table;
}
