// One row of catalogue posters: its kind ("smallVertical" for portrait posters, anything
// else landscape) and its posters, left to right. The search grid fills rows with items
// of its own; any poster item with a video id serves.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LibViewTypeList : public MacRestAutoMappingObject {
    VYRO_MODEL(LibViewTypeList, MacRestAutoMappingObject)
    VYRO_TEXT(type, setType)
    VYRO_LIST(templateData, setTemplateData)

public:
    static constexpr const char *kTypeKey = "type";
    static constexpr const char *kTemplateDataKey = "templateData";
    // The portrait row kind, compared case-sensitively.
    static constexpr const char *kSmallVertical = "smallVertical";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    static bool isSmallVertical(const QString &type) {
        return type == QLatin1String(kSmallVertical);
    }
};
