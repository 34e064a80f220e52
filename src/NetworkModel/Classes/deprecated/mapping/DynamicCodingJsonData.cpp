/*
 * Reads and writes a model's values by property name: the name is looked up in the class that the
 * virtual modelClass() returns, and the property's slot then leads to value() or setValue().
 * Writes by name to a scalar property pass through setScalarProperty, which converts the value or
 * refuses it; other kinds are stored as given. Archiving walks the same property names in both
 * directions, so the keys written are the keys read back.
 */
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <cmath>

const ModelClass &DynamicCodingJsonData::staticModelClass() {
    static const ModelClass &cls =
        ModelClass::make<DynamicCodingJsonData>("DynamicCodingJsonData", nullptr);
    return cls;
}

const ModelClass &DynamicCodingJsonData::modelClass() const {
    return staticModelClass();
}

void DynamicCodingJsonData::growTo(int slot) {
    // New entries are 0, meaning no mapped position, so slots not mapped yet keep reading from
    // m_values. Growing to the full slot count at once spares a resize for each later property.
    m_sourceAt.resize(std::max(slot + 1, modelClass().slotCount()), 0);
}

QVariant DynamicCodingJsonData::valueForKey(const QString &name) const {
    const ModelProperty *p = modelClass().property(name);
    // A mapped slot reads as a QJsonValue, so the value goes through plainVariant before it is
    // handed out.
    return p ? ModelValue::plainVariant(value(p->slot)) : QVariant();
}

bool DynamicCodingJsonData::setValueForKey(const QVariant &value, const QString &name,
                                           QString *error) {
    const ModelProperty *p = modelClass().property(name);
    if (!p) {
        if (error)
            *error = QStringLiteral("%1 declares no property %2").arg(modelClass().name(), name);
        return false;
    }
    return setValueForProperty(*p, value, error);
}

bool DynamicCodingJsonData::setScalarProperty(const ModelProperty &property, const QVariant &value,
                                              QString *error) {
    // A scalar takes the numeric value of a number, a flag or a numeric text.
    const ModelValue v(value);
    bool ok = v.isNumber() || value.typeId() == QMetaType::Bool;
    // NaN and infinity are refused for every scalar kind, flags included; the size limit below
    // concerns Integer properties only.
    if (v.isNumber() && !std::isfinite(v.number()))
        ok = false;
    if (v.isNumber() && property.kind == PropertyKind::Integer && std::fabs(v.number()) >= 9.3e18)
        ok = false;
    // A text is judged by its trimmed content: " 12.5 " passes as a number and "Yes" as a word,
    // while an empty text is refused.
    if (v.isText()) {
        const QString t = v.text().trimmed();
        bool numeric = false;
        t.toDouble(&numeric);
        const QString lower = t.toLower();
        ok = numeric || lower == QLatin1String("true") || lower == QLatin1String("false") ||
             lower == QLatin1String("yes") || lower == QLatin1String("no");
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1.%2 cannot take that value")
                         .arg(modelClass().name(), property.name);
        return false;
    }
    if (property.kind == PropertyKind::Flag) {
        setValue(property.slot, v.flag());
    } else if (v.isText()) {
        const QString lower = v.text().trimmed().toLower();
        const bool word = lower == QLatin1String("true") || lower == QLatin1String("yes");
        // "true" and "yes" are stored as 1 without being parsed as numbers; any other accepted
        // text is read as a number first and its integer taken from that.
        setValue(property.slot,
                 QVariant::fromValue(word ? qint64(1) : ModelValue(v.number()).integer()));
    } else {
        setValue(property.slot, QVariant::fromValue(v.integer()));
    }
    return true;
}

QVariantMap DynamicCodingJsonData::toDictionary() const {
    QVariantMap map;
    for (const QString &name : properties()) {
        const QVariant v = valueForKey(name);
        if (v.isValid())
            map.insert(name, v);
    }
    return map;
}

void DynamicCodingJsonData::encodeWithCoder(KeyedArchiver &coder) const {
    // Unlike toDictionary, this passes properties without a value to the coder too, as null
    // variants.
    for (const QString &name : properties())
        coder.encodeObject(valueForKey(name), name);
}

void DynamicCodingJsonData::initWithCoder(const KeyedUnarchiver &coder) {
    const ModelClass &cls = modelClass();
    for (const QString &name : cls.properties())
        if (const ModelProperty *p = cls.property(name))
            setValue(p->slot, coder.decodeObjectForKey(name));
}
