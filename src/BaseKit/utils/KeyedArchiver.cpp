#include "BaseKit/utils/KeyedArchiver.h"

#include "BaseKit/utils/PrivateFiles.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QCborArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>

#include <algorithm>
#include <cstring>
#include <limits>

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

// CBOR major types and the simple values the archive uses.
enum : quint8 {
    UnsignedType = 0,
    NegativeType = 1,
    BytesType = 2,
    TextType = 3,
    ArrayType = 4,
    MapType = 5,
    TagType = 6,
};
enum : quint8 {
    SimpleFalse = 0xf4,
    SimpleTrue = 0xf5,
    SimpleNull = 0xf6,
    SimpleUndefined = 0xf7,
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
    // The same bytes QCborValue::toCbor gives for the map {archive, version, root}: CBOR
    // heads in their shortest form, definite lengths, doubles in 64 bits, text in UTF-8.
    Output out;
    out.bytes.reserve(4096);
    KeyedArchiver archiver(&out, 0);
    archiver.writeHead(MapType, 3);
    archiver.writeText(ArchiveFormatKey);
    archiver.writeText(ArchiveFormatName);
    archiver.writeText(ArchiveVersionKey);
    archiver.writeHead(UnsignedType, ArchiveVersion);
    archiver.writeText(ArchiveRootKey);
    archiver.writeValue(root, 0);
    if (out.failed)
        return {};
    out.bytes.squeeze();
    return out.bytes;
}

QVariant KeyedArchiver::unarchiveObjectWithData(const QByteArray &data) {
    QCborParserError error;
    const QCborValue top = QCborValue::fromCbor(data, &error);
    if (error.error != QCborError::NoError || error.offset != data.size() || !top.isMap())
        return {};
    const QCborMap map = top.toMap();
    // The version is written as an integer; a float there (whose conversion could overflow)
    // is not an archive of ours.
    const QCborValue version = map.value(ArchiveVersionKey);
    if (map.value(ArchiveFormatKey).toString() != ArchiveFormatName || !version.isInteger() ||
        version.toInteger() != ArchiveVersion || !map.contains(ArchiveRootKey))
        return {};
    KeyedUnarchiver::State state;
    const QVariant root = state.decode(map.value(ArchiveRootKey), 0);
    return state.failed ? QVariant() : root;
}

bool KeyedArchiver::archiveRootObject(const QVariant &root, const QString &path) {
    const QByteArray bytes = archivedDataWithRootObject(root);
    if (bytes.isEmpty())
        return false;
    // Every store holds the user's own data (play history, resume positions, searches).
    return PrivateFiles::writeFile(path, bytes);
}

QVariant KeyedArchiver::unarchiveObjectWithFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unarchiveObjectWithData(file.readAll());
}

void KeyedArchiver::encodeObject(const QVariant &value, const QString &key) {
    if (!value.isValid() || m_out->failed)
        return;
    QByteArray &bytes = m_out->bytes;
    for (Entry &entry : m_entries) {
        if (entry.key != key)
            continue;
        // The new value is written at the end, then moved over the old one.
        const qsizetype start = bytes.size();
        writeValue(value, m_depth + 1);
        if (m_out->failed)
            return;
        const QByteArray fresh = bytes.sliced(start);
        bytes.truncate(start);
        bytes.replace(entry.start, entry.end - entry.start, fresh);
        const qsizetype shift = fresh.size() - (entry.end - entry.start);
        entry.end += shift;
        for (Entry *later = &entry + 1; later != m_entries.end(); ++later) {
            later->start += shift;
            later->end += shift;
        }
        return;
    }
    writeText(key);
    const qsizetype start = bytes.size();
    writeValue(value, m_depth + 1);
    m_entries.append({key, start, bytes.size()});
}

void KeyedArchiver::writeHead(quint8 majorType, quint64 argument) {
    QByteArray &bytes = m_out->bytes;
    const char type = char(majorType << 5);
    if (argument < 24) {
        bytes.append(char(type | char(argument)));
        return;
    }
    int width = 8;
    char code = 27;
    if (argument <= 0xff) {
        width = 1;
        code = 24;
    } else if (argument <= 0xffff) {
        width = 2;
        code = 25;
    } else if (argument <= 0xffffffffULL) {
        width = 4;
        code = 26;
    }
    bytes.append(char(type | code));
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((argument >> shift) & 0xff));
}

void KeyedArchiver::writeText(QStringView text) {
    QByteArray &bytes = m_out->bytes;
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray utf8 = text.toUtf8();
        writeHead(TextType, quint64(utf8.size()));
        bytes.append(utf8);
        return;
    }
    writeHead(TextType, quint64(text.size()));
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size());
    char *to = bytes.data() + at;
    for (QChar c : text)
        *to++ = char(c.unicode());
}

void KeyedArchiver::writeDouble(double value) {
    // Every NaN is written as the one quiet NaN.
    if (qIsNaN(value))
        value = std::numeric_limits<double>::quiet_NaN();
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    m_out->bytes.append(char(0xfb));
    for (int shift = 56; shift >= 0; shift -= 8)
        m_out->bytes.append(char((bits >> shift) & 0xff));
}

void KeyedArchiver::writeInteger(qint64 value) {
    if (value >= 0)
        writeHead(UnsignedType, quint64(value));
    else
        writeHead(NegativeType, ~quint64(value)); // -1 - value
}

// JSON values are CBOR values underneath; written as QCborValue::toCbor writes them.
void KeyedArchiver::writeCbor(const QCborValue &value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return writeInteger(value.toInteger());
    case QCborValue::Double:
        return writeDouble(value.toDouble());
    case QCborValue::String:
        return writeText(value.toString());
    case QCborValue::False:
        return m_out->bytes.append(char(SimpleFalse)), void();
    case QCborValue::True:
        return m_out->bytes.append(char(SimpleTrue)), void();
    case QCborValue::Null:
        return m_out->bytes.append(char(SimpleNull)), void();
    case QCborValue::Array: {
        const QCborArray array = value.toArray();
        writeHead(ArrayType, quint64(array.size()));
        for (const QCborValue &element : array)
            writeCbor(element);
        return;
    }
    case QCborValue::Map: {
        const QCborMap map = value.toMap();
        writeHead(MapType, quint64(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeCbor(it.key());
            writeCbor(it.value());
        }
        return;
    }
    default:
        m_out->bytes.append(value.toCbor());
        return;
    }
}

void KeyedArchiver::writeObject(const Archivable &object, int depth) {
    writeHead(TagType, ObjectTag);
    writeHead(ArrayType, 2);
    writeText(object.archiveClassName());
    // The key count is known once the object has written itself: one byte is kept for the
    // map's head, widened afterwards in the rare object with 24 keys or more.
    QByteArray &bytes = m_out->bytes;
    const qsizetype headAt = bytes.size();
    bytes.append(char(MapType << 5));
    KeyedArchiver nested(m_out, depth);
    object.encodeWithCoder(nested);
    if (m_out->failed)
        return;
    const quint64 count = quint64(nested.m_entries.size());
    if (count < 24) {
        bytes[headAt] = char((MapType << 5) | count);
        return;
    }
    const qsizetype end = bytes.size();
    writeHead(MapType, count);
    const QByteArray head = bytes.sliced(end);
    bytes.truncate(end);
    bytes.replace(headAt, 1, head);
}

void KeyedArchiver::writeValue(const QVariant &value, int depth) {
    if (m_out->failed)
        return;
    if (depth > MaxDepth) {
        m_out->failed = true;
        return;
    }
    QByteArray &bytes = m_out->bytes;
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::UnknownType:
        bytes.append(char(SimpleUndefined));
        return;
    case QMetaType::Nullptr:
        bytes.append(char(SimpleNull));
        return;
    case QMetaType::Bool:
        bytes.append(char(value.toBool() ? SimpleTrue : SimpleFalse));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return writeInteger(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return writeInteger(qint64(u));
        return writeDouble(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return writeDouble(value.toDouble());
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(value.constData());
        return writeText(*text);
    }
    case QMetaType::QByteArray: {
        const QByteArray *data = static_cast<const QByteArray *>(value.constData());
        writeHead(BytesType, quint64(data->size()));
        bytes.append(*data);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) {
            bytes.append(char(SimpleUndefined));
            return;
        }
        writeHead(TagType, DateTimeTag);
        return writeInteger(dt.toMSecsSinceEpoch());
    }
    case QMetaType::QJsonArray:
        writeHead(TagType, JsonArrayTag);
        return writeCbor(QCborArray::fromJsonArray(value.toJsonArray()));
    case QMetaType::QJsonObject:
        writeHead(TagType, JsonObjectTag);
        return writeCbor(QCborMap::fromJsonObject(value.toJsonObject()));
    case QMetaType::QJsonValue:
        return writeValue(value.value<QJsonValue>().toVariant(), depth);
    case QMetaType::QVariantList: {
        const QVariantList *list = static_cast<const QVariantList *>(value.constData());
        writeHead(ArrayType, quint64(list->size()));
        for (const QVariant &element : *list)
            writeValue(element, depth + 1);
        return;
    }
    case QMetaType::QStringList: {
        const QStringList *list = static_cast<const QStringList *>(value.constData());
        writeHead(ArrayType, quint64(list->size()));
        for (const QString &element : *list)
            writeValue(element, depth + 1);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap *map = static_cast<const QVariantMap *>(value.constData());
        writeHead(MapType, quint64(map->size()));
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            writeText(it.key());
            writeValue(it.value(), depth + 1);
        }
        return;
    }
    default:
        break;
    }
    if (type == qMetaTypeId<std::shared_ptr<LHSafeMutableArray>>()) {
        const auto list = value.value<std::shared_ptr<LHSafeMutableArray>>();
        if (!list) {
            bytes.append(char(SimpleUndefined));
            return;
        }
        const QVariantList elements = list->allObjects();
        writeHead(TagType, SafeArrayTag);
        writeHead(ArrayType, quint64(elements.size()));
        for (const QVariant &element : elements)
            writeValue(element, depth + 1);
        return;
    }
    if (type == qMetaTypeId<ArchivablePtr>()) {
        const ArchivablePtr *object = static_cast<const ArchivablePtr *>(value.constData());
        if (!*object) {
            bytes.append(char(SimpleUndefined));
            return;
        }
        return writeObject(**object, depth);
    }
    m_out->failed = true; // a type the codec does not carry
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
