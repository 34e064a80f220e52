// Endpoint of a video's source answer: an envelope whose data is a VideoAuthentication,
// fetched without the answer cache.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

class MacJsonHttpOperation;
class VideoAuthentication;

class Video : public MacJsonData {
    VYRO_MODEL(Video, MacJsonData)
public:
    static constexpr const char *kPath = "v2/video/getSource";
    static constexpr const char *kVideoIdKey = "vid";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // GET with "vid", not cached, not started.
    static std::shared_ptr<MacJsonHttpOperation> getSourceWithVideoId(qint64 videoId,
                                                                      QObject *delegate);
    // The answer's data (null when it had none).
    std::shared_ptr<VideoAuthentication> videoData() const;
};
