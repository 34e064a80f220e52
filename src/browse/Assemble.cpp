/*
 * Models a pageable answer whose rows are AssembleItem objects, and builds the two GET requests
 * that fetch it, by video or by live id. Both requests use the same mapping, so the row accessors
 * work alike on either answer.
 */
#include "browse/Assemble.h"

#include "browse/AssembleItem.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(Assemble)

std::shared_ptr<RestObjectMapping> Assemble::makeObjectMapping(const ModelClass &self) {
    // Extends a clone, so that the row mapping belongs to this class and isn't added to the table
    // of the base class.
    auto table = MacJsonPageableData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(MacJsonData::DataKey, AssembleItem::restObjectMapping(),
                       MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> Assemble::buildOperation(QObject *delegate,
                                                               const QString &videoId) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kPath),
        {{QString::fromLatin1(kVideoIdKey), videoId}}, restObjectMapping(), true);
}

std::shared_ptr<MacJsonHttpOperation> Assemble::buildLiveOperation(QObject *delegate,
                                                                   qint64 liveId) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kLivePath),
        {{QString::fromLatin1(kLiveIdKey), QString::number(liveId)}}, restObjectMapping(), true);
}

std::shared_ptr<LHSafeMutableArray> Assemble::items() const {
    return data().safeList();
}

void Assemble::setDatas(const std::shared_ptr<LHSafeMutableArray> &list) {
    // A null list is stored as an invalid variant, not as a variant that holds a null pointer.
    setData(list ? QVariant::fromValue(list) : QVariant());
}

std::shared_ptr<AssembleItem> Assemble::rowAt(qint64 index) const {
    // The local pointer keeps the list alive during the lookup; without a list the row is null.
    const auto list = items();
    return list ? list->objectAt<AssembleItem>(index) : nullptr;
}
