// The root of every model class: values held per declared property, set and read by
// name, and keyed archiving over all declared properties (the class's own first, in
// declaration order, then its bases').
#pragma once

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class DynamicCodingJsonData : public Archivable {
public:
    using VyroSelf = DynamicCodingJsonData;
    static constexpr int vyroLineBase = __LINE__;
    static const ModelClass &staticModelClass();
    virtual const ModelClass &modelClass() const;

    DynamicCodingJsonData() = default;
    ~DynamicCodingJsonData() override = default;

    // The names of `cls`'s own properties, then those of its bases.
    static QStringList propertiesForClass(const ModelClass &cls) { return cls.properties(); }
    QStringList properties() const { return modelClass().properties(); }

    // The value of a declared property, or null (also for an undeclared name).
    QVariant valueForKey(const QString &name) const;
    // Stores `value` unchanged (a scalar property takes its numeric value). False, with
    // `error` set, when the name is not declared or a scalar cannot take the value.
    bool setValueForKey(const QVariant &value, const QString &name, QString *error = nullptr);
    bool setValueForProperty(const ModelProperty &property, QVariant value,
                             QString *error = nullptr) {
        if (property.isScalar())
            return setScalarProperty(property, value, error);
        setValue(property.slot, std::move(value));
        return true;
    }

    // The same for a mapped JSON value, taken over from `value` (left with what the property
    // held before): no temporary variant, and no further reference to the parsed document.
    bool takeJsonValue(const ModelProperty &property, QJsonValue &value, QString *error) {
        if (property.isScalar())
            return setScalarProperty(property, QVariant(value), error);
        if (property.slot < 0)
            return true;
        if (size_t(property.slot) >= m_values.size())
            growTo(property.slot);
        QVariant &held = m_values[size_t(property.slot)];
        if (held.metaType() != QMetaType::fromType<QJsonValue>())
            held = QVariant(QMetaType::fromType<QJsonValue>());
        static_cast<QJsonValue *>(held.data())->swap(value);
        return true;
    }

    // Property name to value, for every property that holds something.
    QVariantMap toDictionary() const;
    virtual bool isValid() const { return false; }

    QString archiveClassName() const override { return modelClass().name(); }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(const KeyedUnarchiver &coder) override;

protected:
    QVariant value(int slot) const {
        return slot >= 0 && size_t(slot) < m_values.size() ? m_values[size_t(slot)] : QVariant();
    }
    void setValue(int slot, QVariant value) {
        if (slot < 0)
            return;
        if (size_t(slot) >= m_values.size())
            growTo(slot);
        m_values[size_t(slot)].swap(value);
    }

private:
    void growTo(int slot);
    bool setScalarProperty(const ModelProperty &property, const QVariant &value, QString *error);

    std::vector<QVariant> m_values;
};
