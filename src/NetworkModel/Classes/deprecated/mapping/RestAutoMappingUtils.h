// Derives a mapping table from the properties a model class itself declares.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

class RestAutoMappingUtils {
public:
    // The property's type name: a model class name for an object of a named class,
    // "NSString", "NSNumber", "NSArray" for texts, numbers and lists, "@" for any
    // object, "B" for a flag and "q" for an integer.
    static QString getPropertyType(const ModelProperty &property);

    static std::shared_ptr<RestObjectMapping>
    autoMappingClass(const ModelClass &cls, const QString &classPrefix, bool trimId,
                     const QString &manyPostfix, bool onePropertyAsEmptyMapping);
    static std::shared_ptr<RestObjectMapping> autoMappingClass(const ModelClass &cls,
                                                               const QString &classPrefix,
                                                               bool trimId,
                                                               const QString &manyPostfix) {
        return autoMappingClass(cls, classPrefix, trimId, manyPostfix, true);
    }
    static std::shared_ptr<RestObjectMapping>
    autoMappingClass(const ModelClass &cls, const QString &classPrefix, bool trimId) {
        return autoMappingClass(cls, classPrefix, trimId, QStringLiteral("s"), true);
    }
    static std::shared_ptr<RestObjectMapping> autoMappingClass(const ModelClass &cls, bool trimId) {
        return autoMappingClass(cls, QString(), trimId, QStringLiteral("s"), true);
    }
    static std::shared_ptr<RestObjectMapping> autoMappingClass(const ModelClass &cls) {
        return autoMappingClass(cls, QString(), false, QStringLiteral("s"), true);
    }

    // "videoItems" -> "Videoitem": the first character upper case, the rest lower case.
    static QString capitalized(const QString &text);
};
