#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// Nesting deeper than this is refused (an answer that deep is not a catalogue).
constexpr int MaxMappingDepth = 200;

const QString EmptyKey = QStringLiteral("");

} // namespace

std::shared_ptr<RestObjectMapping> RestObjectMapping::mappingWithClass(const ModelClass &cls) {
    std::shared_ptr<RestObjectMapping> table(new RestObjectMapping(cls));
    cls.noteTableCreated(table);
    return table;
}

std::shared_ptr<RestObjectMapping> RestObjectMapping::cloneWithClass(const ModelClass &cls) const {
    std::shared_ptr<RestObjectMapping> table = mappingWithClass(cls);
    for (auto it = m_mappings.cbegin(); it != m_mappings.cend(); ++it)
        table->setEntry(it.key(), it.value()); // resolved again against the new class
    return table;
}

const RestObjectMapping::Entry *RestObjectMapping::entryForKey(const QString &key) const {
    auto it = m_mappings.constFind(key);
    return it == m_mappings.cend() ? nullptr : &*it;
}

void RestObjectMapping::setEntry(const QString &key, Entry entry) {
    entry.resolved = m_class->property(entry.property);
    m_mappings.insert(key, entry);
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                               [](const SortedEntry &e, const QString &k) { return e.key < k; });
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

MappingResult RestObjectMapping::_processObject(const QJsonValue &json) const {
    if (!json.isObject())
        return {nullptr, QStringLiteral("%1 is mapped from a JSON object").arg(m_class->name())};
    return _processObject(json.toObject());
}

MappingResult RestObjectMapping::_processObject(const QJsonObject &json) const {
    MappingResult result;
    result.object = mapObject(json, 0, result.error);
    if (result.failed())
        result.object.reset(); // nothing partly built is handed out
    return result;
}

MappingResult RestObjectMapping::_processArray(const QJsonArray &json) const {
    MappingResult result;
    result.object = mapArray(json, 0, result.error);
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
    if (!document.isObject())
        return _processObject(QJsonValue(document.array()));
    return _processObject(document.object());
}

std::shared_ptr<DynamicCodingJsonData>
RestObjectMapping::mapObject(const QJsonObject &json, int depth, QString &error) const {
    if (depth > MaxMappingDepth) {
        error = QStringLiteral("the answer is nested too deeply");
        return nullptr;
    }
    std::shared_ptr<DynamicCodingJsonData> instance = m_class->create();
    for (const SortedEntry &sorted : m_sorted) {
        const Entry &entry = sorted.entry;
        const auto it = sorted.isAscii ? json.constFind(QLatin1StringView(sorted.asciiKey))
                                       : json.constFind(sorted.key);
        if (it == json.constEnd())
            continue;
        if (!entry.resolved) {
            error =
                QStringLiteral("%1 declares no property %2").arg(m_class->name(), entry.property);
            return nullptr;
        }
        const QJsonValue value = it.value();
        QVariant candidate;
        if (!entry.child) {
            if (!entry.many) {
                if (value.isNull())
                    continue; // a JSON null leaves the property as it is
                candidate = QVariant::fromValue(value);
            } else if (value.isArray()) {
                candidate = QVariant::fromValue(value);
            }
        } else if (!entry.many) {
            if (value.isObject()) {
                auto child = entry.child->mapObject(value.toObject(), depth + 1, error);
                if (!child)
                    return nullptr;
                candidate = QVariant::fromValue(ArchivablePtr(child));
            }
        } else if (value.isArray()) {
            const QJsonArray array = value.toArray();
            auto list = std::make_shared<LHSafeMutableArray>(array.size());
            for (const QJsonValue element : array) {
                std::shared_ptr<DynamicCodingJsonData> child;
                if (element.isObject()) {
                    child = entry.child->mapObject(element.toObject(), depth + 1, error);
                } else if (element.isArray()) {
                    child = entry.child->mapArray(element.toArray(), depth + 1, error);
                }
                if (!error.isEmpty())
                    return nullptr;
                if (child)
                    list->addObject(QVariant::fromValue(ArchivablePtr(child)));
            }
            candidate = QVariant::fromValue(list);
        }
        if (!instance->setValueForProperty(*entry.resolved, std::move(candidate), &error))
            return nullptr;
    }
    return instance;
}

std::shared_ptr<DynamicCodingJsonData>
RestObjectMapping::mapArray(const QJsonArray &json, int depth, QString &error) const {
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
        value = json;
    } else {
        auto list = std::make_shared<LHSafeMutableArray>(json.size());
        for (const QJsonValue element : json) {
            if (!element.isObject())
                continue;
            auto child = entry.child->mapObject(element.toObject(), depth + 1, error);
            if (!child)
                return nullptr;
            list->addObject(QVariant::fromValue(ArchivablePtr(child)));
        }
        value = QVariant::fromValue(list);
    }
    if (!instance->setValueForProperty(*entry.resolved, std::move(value), &error))
        return nullptr;
    return instance;
}
