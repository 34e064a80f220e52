// One video (episode) of a matching programme in the search result.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewResultRelateItem : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewResultRelateItem, MacRestAutoMappingObject)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_TEXT(title, setTitle)
    VYRO_NUMBER(seriescount, setSeriescount)
    VYRO_TEXT(publishTime, setPublishTime)
    VYRO_TEXT(icon, setIcon)
};
