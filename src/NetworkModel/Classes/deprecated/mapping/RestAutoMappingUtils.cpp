/*
 * Walks the properties a model class lists as its own and adds one entry to a new table for each.
 * For a list, the element class is looked up by a name made from the property's name; for an
 * object, by its declared class name. A class that answers mapping supplies its own table as the
 * child, and otherwise the entry stays plain.
 */
#include "NetworkModel/Classes/deprecated/mapping/RestAutoMappingUtils.h"

namespace {
const QString ListTypeName = QStringLiteral("NSArray");
const QString IdKey = QStringLiteral("id");
} // namespace

QString RestAutoMappingUtils::getPropertyType(const ModelProperty &property) {
    switch (property.kind) {
    case PropertyKind::Text:
        return QStringLiteral("NSString");
    case PropertyKind::Number:
        return QStringLiteral("NSNumber");
    case PropertyKind::List:
        return ListTypeName;
    case PropertyKind::Object:
        return property.className;
    case PropertyKind::Any:
        return QStringLiteral("@");
    case PropertyKind::Flag:
        return QStringLiteral("B");
    case PropertyKind::Integer:
        return QStringLiteral("q");
    }
    return {};
}

QString RestAutoMappingUtils::capitalized(const QString &text) {
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

std::shared_ptr<RestObjectMapping>
RestAutoMappingUtils::autoMappingClass(const ModelClass &cls, const QString &classPrefix,
                                       bool trimId, const QString &manyPostfix,
                                       bool onePropertyAsEmptyMapping) {
    std::shared_ptr<RestObjectMapping> table = RestObjectMapping::mappingWithClass(cls);
    const QList<ModelProperty> &own = cls.ownProperties();
    for (const ModelProperty &property : own) {
        const QString &name = property.name;
        QString key = name;
        std::shared_ptr<RestObjectMapping> child;
        bool many = false;
        if (getPropertyType(property) == ListTypeName) {
            many = true;
            // With the prefix "AB" and the postfix "s", "comments" looks for the class
            // "ABComment". Since capitalized() lowers the rest of the name, "videoItems" looks for
            // "ABVideoitem", and the class must be registered with exactly that spelling.
            if (!manyPostfix.isEmpty() && name.endsWith(manyPostfix)) {
                // Exactly one character is dropped, whatever the postfix's length.
                const QString elementName = classPrefix + capitalized(name.left(name.size() - 1));
                if (const ModelClass *element = ModelClass::named(elementName);
                    element && element->answersMapping())
                    child = element->restObjectMapping();
            }
        } else {
            const ModelClass *propertyClass = property.kind == PropertyKind::Object
                                                  ? ModelClass::named(property.className)
                                                  : nullptr;
            if (propertyClass && propertyClass->answersMapping())
                child = propertyClass->restObjectMapping();
            else if (trimId && name.size() >= 2 &&
                     name.right(2).compare(IdKey, Qt::CaseInsensitive) == 0)
                key = IdKey;
        }
        // This overrides the key chosen above, a trimmed "id" included, but not the child or the
        // list flag. A class with two or more own properties is unaffected.
        if (onePropertyAsEmptyMapping && own.size() == 1)
            key = QString(QLatin1String(""));
        table->connect(key, child, name, many);
    }
    return table;
}
