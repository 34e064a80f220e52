// One matching programme of the search result, with its videos.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

// All single values are text except channelId, which is a number; playCount is text too, so it
// must be converted before any arithmetic. The entries of videos are SearchViewResultRelateItem
// objects.
class SearchViewResultRelate : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewResultRelate, MacRestAutoMappingObject)
    VYRO_TEXT(templateType, setTemplateType)
    VYRO_TEXT(productyear, setProductyear)
    VYRO_TEXT(channelType, setChannelType)
    VYRO_TEXT(player, setPlayer)
    VYRO_TEXT(director, setDirector)
    VYRO_TEXT(area, setArea)
    VYRO_TEXT(title, setTitle)
    VYRO_TEXT(desc, setDesc)
    VYRO_TEXT(videoType, setVideoType)
    VYRO_NUMBER(channelId, setChannelId)
    VYRO_TEXT(imgUrl, setImgUrl)
    VYRO_TEXT(playCount, setPlayCount)
    VYRO_TEXT(playerPrefix, setPlayerPrefix)
    VYRO_TEXT(playerStr, setPlayerStr)
    VYRO_LIST(videos, setVideos)

public:
    // Names each property explicitly, so a new field has to be added to that list too.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
