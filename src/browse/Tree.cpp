/*
 * Describes how the answer's list becomes TreeData nodes, builds the request that fetches it, and
 * reads and writes that list through the envelope's generic data value. buildOperation hands the
 * class's mapping to the operation together with the path and parameters.
 */
#include "browse/Tree.h"

#include "browse/TreeData.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(Tree)

std::shared_ptr<RestObjectMapping> Tree::makeObjectMapping(const ModelClass &self) {
    // Starts from the pageable envelope's table, rebound to this class, and adds the node list,
    // with DataKey as both source and target key.
    auto table = MacJsonPageableData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(MacJsonData::DataKey, TreeData::restObjectMapping(), MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> Tree::buildOperation(QObject *delegate,
                                                           const QString &channelId,
                                                           const QString &nodePath,
                                                           const QString &pageCount) {
    // An absent path still goes out, as the empty text.
    const QVariantMap params{
        {QString::fromLatin1(kChannelIdKey), channelId},
        {QString::fromLatin1(kNodePathKey), nodePath.isNull() ? QStringLiteral("") : nodePath},
        {QString::fromLatin1(kPageCountKey), pageCount}};
    return MacJsonHttpOperation::buildOperation(delegate, QStringLiteral("GET"),
                                                QString::fromLatin1(kPath), params,
                                                restObjectMapping(), false);
}

std::shared_ptr<LHSafeMutableArray> Tree::items() const {
    return data().safeList();
}

void Tree::setDatas(const std::shared_ptr<LHSafeMutableArray> &list) {
    // A null list is stored as an invalid QVariant rather than as one wrapping a null pointer.
    setData(list ? QVariant::fromValue(list) : QVariant());
}
