// One auto-complete suggestion of the search drop-down.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewAutoCompleteItem : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewAutoCompleteItem, MacRestAutoMappingObject)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_TEXT(title, setTitle)
};
