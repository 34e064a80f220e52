// One other matching video of the search result: a poster item of the grid, which the
// four-poster cells show and hand back on a click (the click plays `videoId`).
#pragma once

#include "browse/PosterItem.h"

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewResultOtherTemplateData : public MacRestAutoMappingObject, public PosterItem {
    VYRO_MODEL(SearchViewResultOtherTemplateData, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(jumpType, setJumpType)
    VYRO_TEXT(picUrl, setPicUrl)
    VYRO_TEXT(icon, setIcon)
    VYRO_TEXT(tag, setTag)
    VYRO_TEXT(desc, setDesc)
    VYRO_TEXT(duration, setDuration)
    VYRO_TEXT(videoId, setVideoId)
};
