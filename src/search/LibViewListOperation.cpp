/*
 * Ties the page endpoint to its answer type, so that the finished request delivers a
 * LibViewListOperation holding one page.
 */
#include "search/LibViewListOperation.h"

#include "search/LibViewTypeListInfo.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(LibViewListOperation)

std::shared_ptr<RestObjectMapping> LibViewListOperation::makeObjectMapping(const ModelClass &self) {
    // The envelope's mapping is cloned, which keeps this data connection out of other answers.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    // Here data is a single object, hence connectOne and not connectMany.
    table->connectOne(DataKey, LibViewTypeListInfo::restObjectMapping(), DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation>
LibViewListOperation::getLibraryCategoriesWithDelegate(QObject *delegate,
                                                       const QVariantMap &dictionary) {
    // The caller keeps and starts it.
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"),
                                                QString::fromLatin1(kPath), dictionary,
                                                restObjectMapping(), false);
}
