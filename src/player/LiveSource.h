// One source of a live camera: a definition with its source path, and the ids the live
// statistics report for it.
#pragma once

#include "player/VideoSource.h"

class LiveSource : public VideoSource {
    VYRO_MODEL(LiveSource, VideoSource)
    VYRO_NUMBER(sourceId, setSourceId)
    VYRO_TEXT(streamid, setStreamid)
    VYRO_TEXT(cameraid, setCameraid)
    VYRO_NUMBER(lcid, setLcid)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
