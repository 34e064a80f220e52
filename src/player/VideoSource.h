// One source of a stream answer: a definition (its code and display name) and the source
// path that is joined to a dispatch domain to ask the CDN dispatch for the stream.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class VideoSource : public MacRestAutoMappingObject {
    VYRO_MODEL(VideoSource, MacRestAutoMappingObject)
    VYRO_NUMBER(definition, setDefinition)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(url, setUrl)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
