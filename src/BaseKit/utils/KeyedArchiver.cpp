#include "BaseKit/utils/KeyedArchiver.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QCborArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

namespace {

const QString ArchiveFormatKey = QStringLiteral("archive");
const QString ArchiveFormatName = QStringLiteral("VyroTV");
const QString ArchiveVersionKey = QStringLiteral("version");
const QString ArchiveRootKey = QStringLiteral("root");
constexpr qint64 ArchiveVersion = 1;

// Our own CBOR tags, chosen well away from the registered ones.
enum Tag : quint64 {
    ObjectTag = 0x56590001,    // [class name, {key: value}]
    SafeArrayTag = 0x56590002, // [values]
    JsonArrayTag = 0x56590003,
    JsonObjectTag = 0x56590004,
    DateTimeTag = 0x56590005, // milliseconds since the epoch, UTC
};

// Deeper nesting than this is refused rather than risking the stack.
constexpr int MaxDepth = 256;

struct Registry {
    QMutex mutex;
    QHash<QString, KeyedArchiver::Factory> factories;
};

Registry &registry() {
    static Registry r;
    return r;
}

KeyedArchiver::Factory factoryFor(const QString &className) {
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.factories.value(className);
}

} // namespace

struct KeyedUnarchiver::State {
    bool failed = false;
    QVariant decode(const QCborValue &value, int depth);
};

void KeyedArchiver::registerClass(const QString &className, Factory factory) {
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.factories.insert(className, std::move(factory));
}

bool KeyedArchiver::isClassRegistered(const QString &className) {
    return bool(factoryFor(className));
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant &root) {
    KeyedArchiver archiver;
    const QCborValue encoded = archiver.encodeValue(root, 0);
    if (archiver.m_failed)
        return {};
    QCborMap top;
    top.insert(ArchiveFormatKey, ArchiveFormatName);
    top.insert(ArchiveVersionKey, ArchiveVersion);
    top.insert(ArchiveRootKey, encoded);
    return QCborValue(top).toCbor();
}

QVariant KeyedArchiver::unarchiveObjectWithData(const QByteArray &data) {
    QCborParserError error;
    const QCborValue top = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || error.offset != data.size() || !top.isMap())
        return {};
    const QCborMap map = top.toMap();
    if (map.value(ArchiveFormatKey).toString() != ArchiveFormatName ||
        map.value(ArchiveVersionKey).toInteger() != ArchiveVersion || !map.contains(ArchiveRootKey))
        return {};
    KeyedUnarchiver::State state;
    const QVariant root = state.decode(map.value(ArchiveRootKey), 0);
    return state.failed ? QVariant() : root;
}

bool KeyedArchiver::archiveRootObject(const QVariant &root, const QString &path) {
    const QByteArray bytes = archivedDataWithRootObject(root);
    if (bytes.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QVariant KeyedArchiver::unarchiveObjectWithFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unarchiveObjectWithData(file.readAll());
}

void KeyedArchiver::encodeObject(const QVariant &value, const QString &key) {
    if (!value.isValid())
        return;
    m_map.insert(key, encodeValue(value, m_depth + 1));
}

QCborValue KeyedArchiver::encodeValue(const QVariant &value, int depth) {
    if (m_failed)
        return {};
    if (depth > MaxDepth) {
        m_failed = true;
        return {};
    }
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::UnknownType:
        return QCborValue(QCborValue::Undefined);
    case QMetaType::Nullptr:
        return QCborValue(nullptr);
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return qint64(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return double(u);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QCborValue(QCborValue::Undefined);
        return QCborValue(QCborTag(DateTimeTag), dt.toMSecsSinceEpoch());
    }
    case QMetaType::QJsonArray:
        return QCborValue(QCborTag(JsonArrayTag), QCborArray::fromJsonArray(value.toJsonArray()));
    case QMetaType::QJsonObject:
        return QCborValue(QCborTag(JsonObjectTag), QCborMap::fromJsonObject(value.toJsonObject()));
    case QMetaType::QJsonValue:
        return encodeValue(value.value<QJsonValue>().toVariant(), depth);
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QCborArray array;
        for (const QVariant &element : value.toList())
            array.append(encodeValue(element, depth + 1));
        return array;
    }
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), encodeValue(it.value(), depth + 1));
        return map;
    }
    default:
        break;
    }
    if (type == qMetaTypeId<std::shared_ptr<LHSafeMutableArray>>()) {
        const auto list = value.value<std::shared_ptr<LHSafeMutableArray>>();
        if (!list)
            return QCborValue(QCborValue::Undefined);
        QCborArray array;
        for (const QVariant &element : list->allObjects())
            array.append(encodeValue(element, depth + 1));
        return QCborValue(QCborTag(SafeArrayTag), array);
    }
    if (type == qMetaTypeId<ArchivablePtr>()) {
        const ArchivablePtr object = value.value<ArchivablePtr>();
        if (!object)
            return QCborValue(QCborValue::Undefined);
        KeyedArchiver nested;
        nested.m_depth = depth;
        object->encodeWithCoder(nested);
        if (nested.m_failed) {
            m_failed = true;
            return {};
        }
        return QCborValue(QCborTag(ObjectTag),
                          QCborArray{object->archiveClassName(), nested.m_map});
    }
    m_failed = true; // a type the codec does not carry
    return {};
}

QVariant KeyedUnarchiver::State::decode(const QCborValue &value, int depth) {
    if (failed)
        return {};
    if (depth > MaxDepth) {
        failed = true;
        return {};
    }
    switch (value.type()) {
    case QCborValue::Integer:
        return qlonglong(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::True:
        return true;
    case QCborValue::False:
        return false;
    case QCborValue::Null:
        return QVariant::fromValue(nullptr);
    case QCborValue::Undefined:
        return {};
    case QCborValue::ByteArray:
        return value.toByteArray();
    case QCborValue::String:
        return value.toString();
    case QCborValue::Array: {
        QVariantList list;
        for (const QCborValue &element : value.toArray())
            list.append(decode(element, depth + 1));
        return list;
    }
    case QCborValue::Map: {
        QVariantMap map;
        const QCborMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            if (!it.key().isString()) {
                failed = true;
                return {};
            }
            map.insert(it.key().toString(), decode(it.value(), depth + 1));
        }
        return map;
    }
    case QCborValue::Tag:
        break;
    default:
        failed = true;
        return {};
    }

    const QCborValue inner = value.taggedValue();
    switch (quint64(value.tag())) {
    case SafeArrayTag: {
        if (!inner.isArray())
            break;
        const QCborArray array = inner.toArray();
        auto list = std::make_shared<LHSafeMutableArray>(array.size());
        for (const QCborValue &element : array) {
            const QVariant v = decode(element, depth + 1);
            if (!v.isValid()) // a list never holds nothing
                break;
            list->addObject(v);
        }
        if (list->count() != array.size())
            break;
        return QVariant::fromValue(list);
    }
    case JsonArrayTag:
        if (!inner.isArray())
            break;
        return inner.toArray().toJsonArray();
    case JsonObjectTag:
        if (!inner.isMap())
            break;
        return inner.toMap().toJsonObject();
    case DateTimeTag:
        if (!inner.isInteger())
            break;
        return QDateTime::fromMSecsSinceEpoch(inner.toInteger(), Qt::UTC);
    case ObjectTag: {
        const QCborArray pair = inner.toArray();
        if (!inner.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isMap())
            break;
        const KeyedArchiver::Factory factory = factoryFor(pair.at(0).toString());
        ArchivablePtr object = factory ? factory() : nullptr;
        if (!object)
            break;
        object->initWithCoder(KeyedUnarchiver(pair.at(1).toMap(), this, depth));
        if (failed)
            return {};
        return QVariant::fromValue(object);
    }
    default:
        break;
    }
    failed = true;
    return {};
}

QVariant KeyedUnarchiver::decodeObjectForKey(const QString &key) const {
    const QCborValue value = m_map.value(key);
    if (value.isUndefined())
        return {};
    return m_state->decode(value, m_depth + 1);
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const {
    return m_map.contains(key);
}
