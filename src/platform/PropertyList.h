// Reads property lists (XML or binary) into Qt values: dictionaries become QVariantMap,
// arrays QVariantList, strings QString, integers qint64, reals double, booleans bool,
// data QByteArray and dates QDateTime (UTC).
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class PropertyList {
public:
    // The whole list, or nothing when the file is missing or not a property list.
    static std::optional<QVariant> readFile(const QString &path, QString *error = nullptr);
    static std::optional<QVariant> fromData(const QByteArray &data, QString *error = nullptr);
    // A list whose top level is a dictionary; anything else gives nothing.
    static std::optional<QVariantMap> readDictionary(const QString &path, QString *error = nullptr);
};
