// A mapping table: for one model class, which JSON key fills which property, as one value or
// a list, and which child table maps a nested object or list. Declared right after it is made
// and not changed afterwards; from then on any thread may map with it.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelClass.h"

#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMap>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// The outcome of a mapping: the new object, or an error text (never both).
struct MappingResult {
    std::shared_ptr<DynamicCodingJsonData> object;
    QString error;
    // Set when the bytes given to mapData() were not JSON (error then holds the parser's text).
    QJsonParseError::ParseError parseError = QJsonParseError::NoError;

    bool failed() const { return !error.isEmpty(); }
    template <class T> std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(object);
    }
};

class RestObjectMapping {
public:
    struct Entry {
        QString property;
        std::shared_ptr<RestObjectMapping> child; // null for a plain entry
        bool many = false;
        const ModelProperty *resolved = nullptr; // null when the class does not declare it
        bool isNested() const { return bool(child); }
    };

    // initWithClass:
    static std::shared_ptr<RestObjectMapping> mappingWithClass(const ModelClass &cls);
    // A new table for `cls` with a copy of this table's entries.
    std::shared_ptr<RestObjectMapping> cloneWithClass(const ModelClass &cls) const;

    const ModelClass &associatedClass() const { return *m_class; }
    const QHash<QString, Entry> &mappings() const { return m_mappings; }
    const Entry *entryForKey(const QString &key) const;

    void mapKey(const QString &key, const QString &property, bool hasMany);
    void mapKeysToProperties(const QMap<QString, QString> &keysToProperties, bool hasMany);
    void mapKeysToProperties(const QStringList &names, bool hasMany);
    // A null child makes a plain entry.
    void connect(const QString &key, const std::shared_ptr<RestObjectMapping> &child,
                 const QString &property, bool hasMany);
    void connectMany(const QString &key, const std::shared_ptr<RestObjectMapping> &child,
                     const QString &property) {
        connect(key, child, property, true);
    }
    void connectOne(const QString &key, const std::shared_ptr<RestObjectMapping> &child,
                    const QString &property) {
        connect(key, child, property, false);
    }

    void mapOneKey(const QString &key, const QString &property) { mapKey(key, property, false); }
    void mapManyKey(const QString &key, const QString &property) { mapKey(key, property, true); }
    void mapOneProperty(const QString &name) { mapKey(name, name, false); }
    void mapManyProperty(const QString &name) { mapKey(name, name, true); }
    void mapOneKeysToProperties(const QMap<QString, QString> &m) { mapKeysToProperties(m, false); }
    void mapManyKeysToProperties(const QMap<QString, QString> &m) { mapKeysToProperties(m, true); }
    void mapOnePropertiesArray(const QStringList &names) { mapKeysToProperties(names, false); }
    void mapManyPropertiesArray(const QStringList &names) { mapKeysToProperties(names, true); }
    void mapOneProperties(std::initializer_list<QString> names) {
        mapKeysToProperties(QStringList(names), false);
    }
    void mapManyProperties(std::initializer_list<QString> names) {
        mapKeysToProperties(QStringList(names), true);
    }
    // Pairs of (property, key).
    void mapOnePropertiesToKeys(std::initializer_list<std::pair<QString, QString>> pairs);
    void mapManyPropertiesToKeys(std::initializer_list<std::pair<QString, QString>> pairs);

    // Maps a JSON object onto a new instance of the associated class. Anything but an
    // object, an entry naming an undeclared property, or a value a scalar cannot take
    // gives an error.
    MappingResult _processObject(const QJsonValue &json) const;
    MappingResult _processObject(const QJsonObject &json) const;
    // Maps a JSON list through the "" entry; no object (and no error) without one.
    MappingResult _processArray(const QJsonArray &json) const;
    // Parses `json` and maps the top-level object.
    MappingResult mapData(const QByteArray &json) const;

private:
    explicit RestObjectMapping(const ModelClass &cls) : m_class(&cls) {}
    void setEntry(const QString &key, Entry entry);
    void mapPropertiesToKeys(std::initializer_list<std::pair<QString, QString>> pairs,
                             bool hasMany);

    // The keys of the last object a table mapped, in order, and for each the entry it fills
    // (-1: a key the table does not map). The objects of one answer that a table maps (the
    // elements of its lists above all) mostly share their keys: an object with the same keys
    // is mapped by position, comparing each key once, instead of searching the object for
    // every entry. The shapes belong to one mapping call, so tables stay safe to use from
    // many threads.
    struct KeyShape {
        std::vector<QCborValue> keys;
        std::vector<int> entryAt;
        bool busy = false; // a table nested in itself maps its inner objects without it
    };
    struct Shapes;
    std::shared_ptr<DynamicCodingJsonData> mapObject(const QJsonObject &json, int depth,
                                                     QString &error, Shapes &shapes) const;
    // Maps the value at `position` in `json` through `entry`.
    bool mapEntry(DynamicCodingJsonData &instance, const Entry &entry, const QJsonObject &json,
                  qsizetype position, int depth, QString &error, Shapes &shapes) const;
    std::shared_ptr<DynamicCodingJsonData> mapArray(const QJsonArray &json, int depth,
                                                    QString &error, Shapes &shapes) const;

    const ModelClass *m_class;
    QHash<QString, Entry> m_mappings;
    // The same entries in key order, the order a QJsonObject keeps its keys in: mapping
    // looks each one up in the object (no copy of the object's keys). A key of plain ASCII
    // is looked up as Latin-1 too, which the parsed object compares with its own ASCII keys
    // byte by byte instead of decoding them against UTF-16.
    struct SortedEntry {
        QString key;
        QByteArray asciiKey;
        bool isAscii = false;
        Entry entry;
    };
    QList<SortedEntry> m_sorted;
};
