/*
 * Ties the filter definitions' endpoint to its answer type, so that the finished request delivers
 * a LibViewListCategoryOperation.
 */
#include "search/LibViewListCategoryOperation.h"

#include "search/LibViewListCategory.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewListCategoryOperation)

std::shared_ptr<RestObjectMapping>
LibViewListCategoryOperation::makeObjectMapping(const ModelClass &self) {
    // Works on a clone, so the data connection added here stays out of the envelope mapping that
    // other answers share.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(DataKey, LibViewListCategory::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
LibViewListCategoryOperation::getLibraryCategoriesWithDelegate(QObject *delegate) {
    // The caller has to keep the operation and start it.
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"),
                                                QString::fromLatin1(kPath), {}, restObjectMapping(),
                                                false);
}
