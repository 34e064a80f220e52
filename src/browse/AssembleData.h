// One entry of a related-video or camera list row: the video (or camera) id, its picture,
// name and description, and a publish date that no screen shows.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class AssembleData : public MacRestAutoMappingObject {
    VYRO_MODEL(AssembleData, MacRestAutoMappingObject)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_TEXT(imageUrl, setImageUrl)
    VYRO_TEXT(videoName, setVideoName)
    VYRO_TEXT(videoDesc, setVideoDesc)
    VYRO_TEXT(publishDate, setPublishDate)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
