// One poster of a catalogue row. The poster cells read its title, picture, badge and
// description; a tap plays its video id.
#pragma once

#include "browse/PosterItem.h"

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewTypeItem : public MacRestAutoMappingObject, public PosterItem {
    VYRO_MODEL(LibViewTypeItem, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(jumpType, setJumpType)
    VYRO_TEXT(picUrl, setPicUrl)
    VYRO_TEXT(icon, setIcon)
    VYRO_TEXT(tag, setTag)
    VYRO_TEXT(desc, setDesc)
    VYRO_TEXT(videoId, setVideoId)
};
