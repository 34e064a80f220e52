// One item of a template row: what the poster shows, where a click jumps (jump type with
// the video, library or live id, or a web address), a group colour, and sub-entries
// (`ext`, title-row links and group headlines) that are full items themselves.
#pragma once

#include "browse/PosterItem.h"

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class TemplateData : public MacRestAutoMappingObject, public PosterItem {
    VYRO_MODEL(TemplateData, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(jumpType, setJumpType)
    VYRO_TEXT(picUrl, setPicUrl)
    VYRO_TEXT(playUrl, setPlayUrl)
    VYRO_TEXT(icon, setIcon)
    VYRO_TEXT(tag, setTag)
    VYRO_TEXT(desc, setDesc)
    VYRO_NUMBER(commonId, setCommonId)
    VYRO_TEXT(webUrl, setWebUrl)
    VYRO_TEXT(bgcolor, setBgcolor)
    VYRO_LIST(ext, setExt)
public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
