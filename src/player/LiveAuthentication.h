// The data of a live camera's source answer: one source per definition, the CDN dispatch
// domains, and the channel's name, ids and camera-list flag.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LiveAuthentication : public MacRestAutoMappingObject {
    VYRO_MODEL(LiveAuthentication, MacRestAutoMappingObject)
    VYRO_LIST(videoSources, setVideoSources)
    VYRO_LIST(videoDomains, setVideoDomains)
    VYRO_TEXT(videoName, setVideoName)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_TEXT(videoDesc, setVideoDesc)
    VYRO_TEXT(cameraId, setCameraId)
    VYRO_TEXT(pay, setPay)
    VYRO_NUMBER(haveList, setHaveList)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
