// The data of a search answer: matching programmes, other videos and filters.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewResult : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewResult, MacRestAutoMappingObject)
    VYRO_NUMBER(hasRelatedVideo, setHasRelatedVideo)
    VYRO_NUMBER(total, setTotal)
    VYRO_LIST(relatedVideos, setRelatedVideos)
    VYRO_LIST(otherVideos, setOtherVideos)
    VYRO_LIST(filters, setFilters)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
