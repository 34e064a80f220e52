// A model class whose mapping table is derived from its own declared properties; the
// tables live in one process-wide dictionary, safe from any thread.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

class RestAutoMappingObject : public DynamicCodingJsonData {
    VYRO_MODEL(RestAutoMappingObject, DynamicCodingJsonData)

public:
    // Hooks of the automatic table; a subclass may hide them with its own.
    static QString classPrefix() { return {}; }
    static bool trimId() { return false; }
    static QString manyPostfix() { return QStringLiteral("s"); }
    static bool onePropertyAsEmptyMapping() { return false; }

    // The automatic table of `self`, from the process-wide dictionary.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
    // The table the dictionary holds for `cls`, or null.
    static std::shared_ptr<RestObjectMapping> automaticMappingForClass(const ModelClass &cls);
};
