/*
 * Holds a table's entries and uses them to turn parsed JSON into model instances. mapData() parses
 * the bytes, and _processObject() or _processArray() starts a mapping with fresh Shapes. From
 * there mapObject() creates an instance and passes the value of each mapped key to mapEntry(),
 * which stores it or goes down into the child table. One error text is shared by the whole
 * recursion: once it is set, each level returns and the top level drops the object. Entries must
 * be complete before mapping starts, because mapping reads them without a lock.
 */
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QCborMap>
#include <QJsonDocument>

#include <algorithm>
#include <deque>

namespace {

// A variant holding `object`, taken over without touching its reference count.
QVariant holding(ArchivablePtr object) {
    QVariant held(QMetaType::fromType<ArchivablePtr>());
    // The cast is valid because the variant was created with exactly this type; it holds a null
    // pointer until the swap.
    static_cast<ArchivablePtr *>(held.data())->swap(object);
    return held;
}

// Nesting deeper than this is refused (an answer that deep is not a catalogue).
constexpr int MaxMappingDepth = 200;

const QString EmptyKey = QStringLiteral("");

} // namespace

// The table keeps a plain pointer to `cls`, so the class must outlive it. The constructor is
// private, which rules out std::make_shared. The class is told of the table while it is still
// empty.
std::shared_ptr<RestObjectMapping> RestObjectMapping::mappingWithClass(const ModelClass &cls) {
    std::shared_ptr<RestObjectMapping> table(new RestObjectMapping(cls));
    cls.noteTableCreated(table);
    return table;
}

// Child tables are shared with the source table, not cloned. A property that the new class does
// not declare is copied all the same and stays unresolved.
std::shared_ptr<RestObjectMapping> RestObjectMapping::cloneWithClass(const ModelClass &cls) const {
    std::shared_ptr<RestObjectMapping> table = mappingWithClass(cls);
    for (auto it = m_mappings.cbegin(); it != m_mappings.cend(); ++it)
        table->setEntry(it.key(), it.value()); // resolved again against the new class
    return table;
}

// The pointer leads into the hash, so it is good only until the table is next changed.
const RestObjectMapping::Entry *RestObjectMapping::entryForKey(const QString &key) const {
    auto it = m_mappings.constFind(key);
    return it == m_mappings.cend() ? nullptr : &*it;
}

// The single place that writes entries, which keeps the hash and the sorted list in step. The
// property is looked up once here, so mapping needs no search by name. An undeclared property is
// not reported at this point: `resolved` stays null, and mapEntry() or mapArray() fails on it
// later.
void RestObjectMapping::setEntry(const QString &key, Entry entry) {
    entry.resolved = m_class->property(entry.property);
    m_mappings.insert(key, entry);
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                               [](const SortedEntry &e, const QString &k) { return e.key < k; });
    // A key that is mapped again replaces its earlier entry in place, as the hash insert above
    // did, so the list never holds a key twice.
    if (at != m_sorted.end() && at->key == key) {
        at->entry = std::move(entry);
        return;
    }
    const bool ascii =
        std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    m_sorted.insert(at, {key, ascii ? key.toLatin1() : QByteArray(), ascii, std::move(entry)});
}

void RestObjectMapping::mapKey(const QString &key, const QString &property, bool hasMany) {
    setEntry(key, Entry{property, nullptr, hasMany, nullptr});
}

void RestObjectMapping::mapKeysToProperties(const QMap<QString, QString> &keysToProperties,
                                            bool hasMany) {
    for (auto it = keysToProperties.cbegin(); it != keysToProperties.cend(); ++it)
        mapKey(it.key(), it.value(), hasMany);
}

void RestObjectMapping::mapKeysToProperties(const QStringList &names, bool hasMany) {
    for (const QString &name : names)
        mapKey(name, name, hasMany);
}

void RestObjectMapping::connect(const QString &key, const std::shared_ptr<RestObjectMapping> &child,
                                const QString &property, bool hasMany) {
    setEntry(key, Entry{property, child, hasMany, nullptr});
}

void RestObjectMapping::mapPropertiesToKeys(
    std::initializer_list<std::pair<QString, QString>> pairs, bool hasMany) {
    for (const auto &[property, key] : pairs) {
        // A null text ends the list: pairs before it stay mapped and pairs after it are ignored.
        // An empty text that is not null does not stop the loop.
        if (property.isNull() || key.isNull())
            break;
        mapKey(key, property, hasMany);
    }
}

void RestObjectMapping::mapOnePropertiesToKeys(
    std::initializer_list<std::pair<QString, QString>> pairs) {
    mapPropertiesToKeys(pairs, false);
}

void RestObjectMapping::mapManyPropertiesToKeys(
    std::initializer_list<std::pair<QString, QString>> pairs) {
    mapPropertiesToKeys(pairs, true);
}

struct RestObjectMapping::Shapes {
    // Few tables take part in one answer: a short list searched by table is enough. A
    // deque keeps each shape where it is while others are added.
    std::deque<std::pair<const RestObjectMapping *, KeyShape>> byTable;

    KeyShape &of(const RestObjectMapping *table) {
        for (auto &[t, shape] : byTable)
            if (t == table)
                return shape;
        return byTable.emplace_back(table, KeyShape()).second;
    }
};

MappingResult RestObjectMapping::_processObject(const QJsonValue &json) const {
    if (!json.isObject())
        return {nullptr, QStringLiteral("%1 is mapped from a JSON object").arg(m_class->name())};
    return _processObject(json.toObject());
}

MappingResult RestObjectMapping::_processObject(const QJsonObject &json) const {
    MappingResult result;
    Shapes shapes;
    result.object = mapObject(json, 0, result.error, shapes);
    if (result.failed())
        result.object.reset(); // nothing partly built is handed out
    return result;
}

MappingResult RestObjectMapping::_processArray(const QJsonArray &json) const {
    MappingResult result;
    Shapes shapes;
    result.object = mapArray(json, 0, result.error, shapes);
    if (result.failed())
        result.object.reset();
    return result;
}

MappingResult RestObjectMapping::mapData(const QByteArray &json) const {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        MappingResult result;
        result.parseError = parseError.error;
        result.error = parseError.errorString();
        return result;
    }
    // A top-level list is not sent to mapArray(). Wrapped as a value, it fails the object check in
    // _processObject() and comes back as an error naming the class.
    if (!document.isObject())
        return _processObject(QJsonValue(document.array()));
    return _processObject(document.object());
}

namespace {

// Whether `keys` are `shape`'s keys in the same order.
bool sameKeys(const std::vector<QCborValue> &shape, const QCborMap &keys) {
    // An empty shape matches nothing, so the first object of each table takes the search path,
    // which records the keys.
    if (shape.empty() || qsizetype(shape.size()) != keys.size())
        return false;
    size_t i = 0;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it, ++i)
        if (!(it.key() == shape[i]))
            return false;
    return true;
}

} // namespace

// Fills a new instance by one of two paths. Say the entries are "id" (0) and "name" (1), and the
// first object has the keys "id", "name" and "x": the search path records entryAt as 0, 1, -1. A
// later object with the same three keys then fills positions 0 and 1 and passes over position 2
// without looking anything up. Null means the mapping failed.
std::shared_ptr<DynamicCodingJsonData> RestObjectMapping::mapObject(const QJsonObject &json,
                                                                    int depth, QString &error,
                                                                    Shapes &shapes) const {
    // The top object has depth 0, so depth 200 is still mapped and 201 is refused. This bounds the
    // recursion, and with it the use of the call stack.
    if (depth > MaxMappingDepth) {
        error = QStringLiteral("the answer is nested too deeply");
        return nullptr;
    }
    std::shared_ptr<DynamicCodingJsonData> instance = m_class->create();
    KeyShape *shape = &shapes.of(this);
    // A comment whose replies use the same table would otherwise overwrite the keys and positions
    // that the outer object is still reading or recording.
    if (shape->busy)
        shape = nullptr; // an object of this table inside one of its own: searched
    // Clears the mark on each way out, early error returns included. An inner object has a null
    // shape here, so it leaves the outer object's mark alone.
    struct Release {
        KeyShape *shape;
        ~Release() {
            if (shape)
                shape->busy = false;
        }
    } release{shape};
    if (shape)
        shape->busy = true;

    // The parsed object keeps its keys sorted as the entries are, so by position or by search
    // the entries are filled in the same order.
    const QCborMap keys = QCborMap::fromJsonObject(json); // shares the parsed object
    if (shape && sameKeys(shape->keys, keys)) {
        for (size_t at = 0; at < shape->entryAt.size(); ++at) {
            const int e = shape->entryAt[at];
            if (e >= 0 && !mapEntry(*instance, m_sorted.at(e).entry, json, qsizetype(at), depth,
                                    error, shapes))
                return nullptr;
        }
        return instance;
    }
    if (shape) {
        // The keys stay empty until the entries below have been mapped, so sameKeys() cannot
        // accept a half-recorded shape.
        shape->keys.clear();
        shape->entryAt.assign(size_t(json.size()), -1);
    }
    for (qsizetype e = 0; e < m_sorted.size(); ++e) {
        const SortedEntry &sorted = m_sorted.at(e);
        const auto it = sorted.isAscii ? json.constFind(QLatin1StringView(sorted.asciiKey))
                                       : json.constFind(sorted.key);
        // A key missing from the object leaves its property as create() made it.
        if (it == json.constEnd())
            continue;
        // The index counts in the object's own key order, the same order in which `keys` is
        // recorded below, so one position serves both vectors.
        const qsizetype position = it - json.constBegin();
        if (shape)
            shape->entryAt[size_t(position)] = int(e);
        if (!mapEntry(*instance, sorted.entry, json, position, depth, error, shapes))
            return nullptr;
    }
    if (shape) {
        shape->keys.reserve(size_t(keys.size()));
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            shape->keys.push_back(it.key());
    }
    return instance;
}

// Puts one JSON value into one property; false ends the whole mapping. Plain entries are handled
// first and nested ones after, and the two treat a JSON null differently.
bool RestObjectMapping::mapEntry(DynamicCodingJsonData &instance, const Entry &entry,
                                 const QJsonObject &json, qsizetype position, int depth,
                                 QString &error, Shapes &shapes) const {
    // Reached only for a key that is present, so a table with an undeclared property still maps
    // objects that lack that key.
    if (!entry.resolved) {
        error = QStringLiteral("%1 declares no property %2").arg(m_class->name(), entry.property);
        return false;
    }
    const ModelProperty &property = *entry.resolved;
    const QJsonValueConstRef ref = (json.constBegin() + position).value();
    if (!entry.child) {
        const QJsonValue::Type type = ref.type();
        // A list entry accepts just a JSON list, while a single entry accepts anything but null,
        // even a list. Scalars are set at once so that an unsuitable value is reported here; other
        // properties are handed the object and the position instead of the value.
        if (entry.many ? type == QJsonValue::Array : type != QJsonValue::Null) {
            if (property.isScalar())
                return instance.setValueForProperty(property, QVariant(QJsonValue(ref)), &error);
            instance.setMappedPosition(property, json, position);
            return true;
        }
        if (!entry.many)
            return true; // a JSON null leaves the property as it is
        // A list entry that meets something else, such as a text or a null, sets the property from
        // an empty variant instead of leaving it untouched.
        return instance.setValueForProperty(property, QVariant(), &error);
    }
    const QJsonValue value(ref);
    QVariant candidate;
    // If the value is not an object, `candidate` stays empty and is still passed to the setter at
    // the end, so a JSON null does reach the property here, unlike in a plain single entry.
    if (!entry.many) {
        if (value.isObject()) {
            auto child = entry.child->mapObject(value.toObject(), depth + 1, error, shapes);
            if (!child)
                return false;
            candidate = holding(std::move(child));
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QVariantList elements;
        elements.reserve(array.size());
        // Elements that are neither objects nor lists are left out: two objects with a 5 and a
        // null between them give a list of two.
        for (const QJsonValue element : array) {
            std::shared_ptr<DynamicCodingJsonData> child;
            if (element.isObject()) {
                child = entry.child->mapObject(element.toObject(), depth + 1, error, shapes);
            } else if (element.isArray()) {
                child = entry.child->mapArray(element.toArray(), depth + 1, error, shapes);
            }
            // The error text is tested rather than `child`, because a null child can be harmless:
            // mapArray() returns null without an error when the child table has no entry for
            // lists.
            if (!error.isEmpty())
                return false;
            if (child)
                elements.append(holding(std::move(child)));
        }
        // An empty JSON list gives an empty array object, which differs from the empty variant set
        // when the value is no list at all.
        candidate = QVariant::fromValue(std::make_shared<LHSafeMutableArray>(std::move(elements)));
    }
    return instance.setValueForProperty(property, std::move(candidate), &error);
}

// Maps a whole list onto one instance through a single entry. The entry is looked up before the
// depth check, so a table without one returns null and no error at any depth. The entry's `many`
// flag is not consulted.
std::shared_ptr<DynamicCodingJsonData> RestObjectMapping::mapArray(const QJsonArray &json,
                                                                   int depth, QString &error,
                                                                   Shapes &shapes) const {
    auto found = m_mappings.constFind(EmptyKey);
    if (found == m_mappings.cend())
        return nullptr;
    if (depth > MaxMappingDepth) {
        error = QStringLiteral("the answer is nested too deeply");
        return nullptr;
    }
    const Entry &entry = *found;
    if (!entry.resolved) {
        error = QStringLiteral("%1 declares no property %2").arg(m_class->name(), entry.property);
        return nullptr;
    }
    std::shared_ptr<DynamicCodingJsonData> instance = m_class->create();
    QVariant value;
    if (!entry.child) {
        // Without a child table the list is passed on whole, with its elements unmapped.
        value = json;
    } else {
        QVariantList elements;
        elements.reserve(json.size());
        for (const QJsonValue element : json) {
            // Inner lists are skipped here along with plain values, whereas mapEntry() would map
            // them through the child table.
            if (!element.isObject())
                continue;
            auto child = entry.child->mapObject(element.toObject(), depth + 1, error, shapes);
            // Unlike mapArray(), mapObject() returns null just for a failure, so testing the
            // pointer is enough.
            if (!child)
                return nullptr;
            elements.append(holding(std::move(child)));
        }
        value = QVariant::fromValue(std::make_shared<LHSafeMutableArray>(std::move(elements)));
    }
    if (!instance->setValueForProperty(*entry.resolved, std::move(value), &error))
        return nullptr;
    return instance;
}
