// One channel of the channel lists: its id (for a catalogue channel also the library id),
// the name on its button, its two icons and its page type (0 template page, 1 catalogue).
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class ChannelData : public MacRestAutoMappingObject {
    VYRO_MODEL(ChannelData, MacRestAutoMappingObject)
    VYRO_NUMBER(channelId, setChannelId)
    VYRO_TEXT(channelName, setChannelName)
    VYRO_TEXT(iconUrl, setIconUrl)
    VYRO_TEXT(iconSelectUrl, setIconSelectUrl)
    VYRO_NUMBER(type, setType)
public:
    static constexpr int kTemplatePage = 0;
    static constexpr int kLibraryPage = 1;
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
