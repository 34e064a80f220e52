// Reads typed values out of a configuration property list one key at a time and remembers
// the first problem (a missing required key or a value of the wrong kind), so a loader can
// refuse the whole list.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct PropertyListReader {
    const QVariantMap &values;
    QString problem;

    static bool isNumber(const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }

    const QVariant *find(const char *key, bool optional = false) {
        const auto it = values.constFind(QLatin1String(key));
        if (it == values.cend()) {
            if (!optional && problem.isEmpty())
                problem = QStringLiteral("missing key \"%1\"").arg(QLatin1String(key));
            return nullptr;
        }
        return &it.value();
    }

    QString text(const char *key) {
        const QVariant *v = find(key);
        if (v && v->typeId() != QMetaType::QString && problem.isEmpty())
            problem = QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key));
        return v ? v->toString() : QString();
    }

    // A null QVariant when the key is absent or not a number (booleans count as numbers).
    QVariant number(const char *key, bool optional = false) {
        const QVariant *v = find(key, optional);
        if (!v)
            return {};
        if (!isNumber(*v)) {
            if (problem.isEmpty())
                problem = QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key));
            return {};
        }
        return *v;
    }
};
