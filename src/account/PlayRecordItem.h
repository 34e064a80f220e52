// One item of the account's play history on the server: which video, how far it was
// watched and where.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class PlayRecordItem : public MacRestAutoMappingObject {
    VYRO_MODEL(PlayRecordItem, MacRestAutoMappingObject)
    VYRO_TEXT(time, setTime)
    VYRO_TEXT(title, setTitle)
    VYRO_TEXT(image, setImage)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_NUMBER(recordTime, setRecordTime)
    VYRO_TEXT(from, setFrom)
    VYRO_NUMBER(isEnd, setIsEnd)
    VYRO_TEXT(imgUrl, setImgUrl)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
