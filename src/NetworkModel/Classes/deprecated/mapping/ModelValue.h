// One model value as it came from JSON (or as a mapping made it), with lenient
// readers: a screen asking for text gets a number's text, asking for a number gets a
// numeric text's value, and a value of another kind reads as empty, never as a crash.
#pragma once

#include "BaseKit/utils/Archivable.h"
#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

class ModelValue {
public:
    ModelValue() = default;
    ModelValue(const QVariant &value) : m_value(plainVariant(value)) {}

    const QVariant &variant() const { return m_value; }
    // Nothing, or a JSON null.
    bool isNull() const;
    bool isText() const { return m_value.typeId() == QMetaType::QString; }
    bool isNumber() const;
    bool isList() const { return safeList() || isJsonList(); }
    bool isJsonList() const { return m_value.typeId() == QMetaType::QJsonArray; }

    // A text as it is, a number as its decimal text, a flag as "true"/"false"; else null.
    QString text() const;
    // A number (saturated to the 64-bit range, truncated), the leading integer of a text,
    // a flag as 0/1; else 0.
    qint64 integer() const;
    double number() const;
    bool flag() const;

    ArchivablePtr archivable() const { return m_value.value<ArchivablePtr>(); }
    template <class T> std::shared_ptr<T> object() const {
        return std::dynamic_pointer_cast<T>(archivable());
    }
    std::shared_ptr<LHSafeMutableArray> safeList() const {
        return m_value.value<std::shared_ptr<LHSafeMutableArray>>();
    }
    QJsonArray jsonList() const { return m_value.toJsonArray(); }

    // For either kind of list: its count and its elements (null out of range).
    qint64 count() const;
    ModelValue at(qint64 index) const;
    // The elements that are models of class T, in order.
    template <class T> QList<std::shared_ptr<T>> objects() const;
    // The elements read as texts.
    QStringList texts() const;

    // Mapping keeps JSON values as QJsonValue (no copy of their text until it is read);
    // this gives the plain form: QString, qlonglong, double, bool, QJsonArray,
    // QJsonObject, nullptr for a JSON null. Other variants are returned as they are.
    static QVariant plainVariant(const QVariant &value);

    // Lenient readers of a text, shared with the models.
    static qint64 leadingInteger(QStringView text);
    static double leadingNumber(QStringView text);
    static bool textFlag(QStringView text);

private:
    QVariant m_value;
};

template <class T> QList<std::shared_ptr<T>> ModelValue::objects() const {
    QList<std::shared_ptr<T>> result;
    const qint64 n = count();
    for (qint64 i = 0; i < n; ++i)
        if (auto o = at(i).object<T>())
            result.append(o);
    return result;
}
