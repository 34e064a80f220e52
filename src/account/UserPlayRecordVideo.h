// One entry of the local play history (and the item of the server's play-history
// answer): which video, how far it was watched, and when the record was made.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"
#include "account/VyroTVMyFavorites.h"

class UserPlayRecordVideo : public MacRestAutoMappingObject, public FavoriteKeyed {
    VYRO_MODEL(UserPlayRecordVideo, MacRestAutoMappingObject)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_TEXT(title, setTitle)
    VYRO_TEXT(time, setTime)
    VYRO_TEXT(playTime, setPlayTime)
    VYRO_TEXT(saveTime, setSaveTime)
    VYRO_TEXT(duration, setDuration)
    VYRO_NUMBER(isEnd, setIsEnd)
    VYRO_TEXT(from, setFrom)
    VYRO_TEXT(image, setImage)

public:
    // A new record stamped with the current time; a decoded record takes its stored stamp.
    UserPlayRecordVideo();

    // The store key: the decimal text of the video id's integer value ("0" without one).
    QString key() const override;

    // A server history item carries only these five keys; the rest stay as made.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
