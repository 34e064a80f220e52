// The root of every model class: values held per declared property, set and read by
// name, and keyed archiving over all declared properties (the class's own first, in
// declaration order, then its bases').
#pragma once

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <memory>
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

    // Mapping keeps a plain value as it came: the instance keeps the JSON object it is mapped
    // from (one per instance) and, per property, where the value's key stands in it. The
    // property reads as that QJsonValue, as if it had been stored, with no variant or
    // reference per value; setting the property replaces it.
    void setMappedPosition(const ModelProperty &property, const QJsonObject &source,
                           qsizetype position) {
        if (property.slot < 0)
            return;
        if (position >= kMaxSourcePosition) {
            setValue(property.slot,
                     QVariant::fromValue(QJsonValue((source.constBegin() + position).value())));
            return;
        }
        if (m_sourceAt.isEmpty())
            m_source = source;
        if (property.slot >= m_sourceAt.size())
            growTo(property.slot);
        m_sourceAt[property.slot] = quint16(position + 1);
        if (size_t(property.slot) < m_values.size())
            m_values[size_t(property.slot)] = QVariant();
    }

    // Property name to value, for every property that holds something.
    QVariantMap toDictionary() const;
    virtual bool isValid() const { return false; }

    QString archiveClassName() const override { return modelClass().name(); }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(const KeyedUnarchiver &coder) override;

protected:
    QVariant value(int slot) const {
        if (slot < 0)
            return QVariant();
        if (slot < m_sourceAt.size() && m_sourceAt[slot])
            return QVariant::fromValue(
                QJsonValue((m_source.constBegin() + (m_sourceAt[slot] - 1)).value()));
        return size_t(slot) < m_values.size() ? m_values[size_t(slot)] : QVariant();
    }
    void setValue(int slot, QVariant value) {
        if (slot < 0)
            return;
        if (slot < m_sourceAt.size())
            m_sourceAt[slot] = 0;
        if (size_t(slot) >= m_values.size())
            m_values.resize(size_t(std::max(slot + 1, modelClass().slotCount())));
        m_values[size_t(slot)].swap(value);
    }

private:
    static constexpr qsizetype kMaxSourcePosition = 0xffff;
    void growTo(int slot);
    bool setScalarProperty(const ModelProperty &property, const QVariant &value, QString *error);

    // Values set one by one; a slot with a position in m_sourceAt reads from m_source.
    std::vector<QVariant> m_values;
    QJsonObject m_source;
    // Per slot, or 0: 1 + the position of its key in m_source.
    QVarLengthArray<quint16, 16> m_sourceAt;
};
