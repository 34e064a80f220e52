// Endpoint of a live camera's source answer: an envelope whose data is a
// LiveAuthentication, fetched without the answer cache.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class LiveAuthentication;
class MacJsonHttpOperation;

class Live : public MacJsonData {
    VYRO_MODEL(Live, MacJsonData)
public:
    static constexpr const char *kPath = "v2/live/getSource";
    static constexpr const char *kLiveIdKey = "liveId";
    static constexpr const char *kCameraIdKey = "cameraId";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with "liveId" and "cameraId", not cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> buildOperation(QObject *delegate, qint64 liveId,
                                                                qint64 cameraId);
    // The answer's data (null when it had none).
    std::shared_ptr<LiveAuthentication> liveData() const;
};
