/*
 * Describes the request for a live camera's source and how its answer is read, so that the
 * envelope's data arrives as a LiveAuthentication.
 */
#include "player/Live.h"

#include "player/LiveAuthentication.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(Live)

std::shared_ptr<RestObjectMapping> Live::makeObjectMapping(const ModelClass &self) {
    // The base class's table is cloned first, so the data connection is added to this class's own
    // copy.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectOne(MacJsonData::DataKey, LiveAuthentication::restObjectMapping(),
                      MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> Live::buildOperation(QObject *delegate, qint64 liveId,
                                                           qint64 cameraId) {
    // Both ids are sent as decimal text. The caller keeps the returned operation and starts it.
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kPath),
        {{QString::fromLatin1(kLiveIdKey), QString::number(liveId)},
         {QString::fromLatin1(kCameraIdKey), QString::number(cameraId)}},
        restObjectMapping(), false);
}

std::shared_ptr<LiveAuthentication> Live::liveData() const {
    return data().object<LiveAuthentication>();
}
