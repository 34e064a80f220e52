// The data of a video's source answer: one source per definition, the CDN dispatch
// domains, and what the player, the play history and the statistics show of the video.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class VideoSource;

class VideoAuthentication : public MacRestAutoMappingObject {
    VYRO_MODEL(VideoAuthentication, MacRestAutoMappingObject)
    VYRO_LIST(videoSources, setVideoSources)
    VYRO_LIST(videoDomains, setVideoDomains)
    VYRO_TEXT(videoName, setVideoName)
    VYRO_TEXT(typeName, setTypeName)
    VYRO_TEXT(imageUrl, setImageUrl)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_TEXT(preVideoId, setPreVideoId)
    VYRO_TEXT(nextVideoId, setNextVideoId)
    VYRO_NUMBER(hasList, setHasList)
    VYRO_TEXT(collectionId, setCollectionId)
    VYRO_TEXT(isfull, setIsfull)
    VYRO_TEXT(cid, setCid)
    VYRO_TEXT(pay, setPay)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
