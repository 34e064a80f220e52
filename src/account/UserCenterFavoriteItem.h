// One favourite of the account on the server.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

// Holds a favourite's name, video number, time and image as properties; makeObjectMapping() lists
// them by name, so a renamed property must change there too.
class UserCenterFavoriteItem : public MacRestAutoMappingObject {
    VYRO_MODEL(UserCenterFavoriteItem, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_TEXT(favoriteTime, setFavoriteTime)
    VYRO_TEXT(image, setImage)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
