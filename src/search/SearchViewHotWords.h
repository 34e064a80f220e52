// Hot words in another answer form: the words as one text under "hotwordsArr". The client
// takes its hot words from the data of SearchViewHotWordsOperation's envelope.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class SearchViewHotWords : public MacRestAutoMappingObject {
    VYRO_MODEL(SearchViewHotWords, MacRestAutoMappingObject)
    VYRO_TEXT(hotwordsArr, setHotwordsArr)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
