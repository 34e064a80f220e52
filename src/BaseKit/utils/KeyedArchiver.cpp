/*
 * Stores a tree of QVariant values as a CBOR archive and builds it again from the bytes. Writing
 * appends to one output buffer: writeValue picks the form by type, and an object writes its own
 * keys through a nested archiver on the same buffer. Reading first walks the raw bytes with
 * Reader; when that gives nothing, the archive is parsed into a QCborValue tree and decoded by
 * State. Objects pull values by key through KeyedUnarchiver either way. A failure flag shared by
 * the nested steps makes the result empty, and classes must be registered before their objects are
 * read.
 */
#include "BaseKit/utils/KeyedArchiver.h"

#include "platform/PrivateFiles.h"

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
#include <optional>

namespace {

// Reader::read compares with these same texts as plain literals, so a change here has to be made
// there too.
const QString ArchiveFormatKey = QStringLiteral("archive");
const QString ArchiveFormatName = QStringLiteral("VyroTV");
const QString ArchiveVersionKey = QStringLiteral("version");
const QString ArchiveRootKey = QStringLiteral("root");
// Both readers accept exactly this number, so raising it makes them refuse the archives already
// stored.
constexpr qint64 ArchiveVersion = 1;

// Our own CBOR tags, chosen well away from the registered ones.
enum Tag : quint64 {
    // These numbers are part of the stored format: a changed value makes existing archives
    // unreadable.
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
    // Each is major type 7 in the top three bits with 20 to 23 below, which is why Reader's decode
    // switches on info 20 to 23.
    SimpleFalse = 0xf4,
    SimpleTrue = 0xf5,
    SimpleNull = 0xf6,
    SimpleUndefined = 0xf7,
};

// Deeper nesting than this is refused rather than risking the stack.
constexpr int MaxDepth = 256;

// The mutex guards the map; registerClass and factoryFor both hold it while they touch it.
struct Registry {
    QMutex mutex;
    QHash<QString, KeyedArchiver::Factory> factories;
};

Registry &registry() {
    // Built on first use, so a class may register itself during static initialisation, whatever
    // the order of the source files.
    static Registry r;
    return r;
}

KeyedArchiver::Factory factoryFor(const QString &className) {
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    // Gives a copy, empty for an unknown name. The lock is released on return, so the factory
    // itself runs outside it.
    return r.factories.value(className);
}

} // namespace

// One State serves a whole tree read: nested unarchivers point at it, so a failure deep inside an
// object stops the outer decodes too.
struct KeyedUnarchiver::State {
    bool failed = false;
    QVariant decode(const QCborValue &value, int depth);
};

// ---- Reading an archive in the writer's own form -----------------------------------------
//
// The writer uses a small part of CBOR: definite lengths, integers within the signed 64-bit
// range, doubles in 64 bits, UTF-8 text, the simple values false, true, null and undefined,
// and this class's own tags. An archive made of those alone is read here from its bytes, with
// no QCborValue tree in between; the reader gives up on anything else and on any decode that
// fails, and unarchiveObjectWithData then reads the archive through the tree, so the two give
// one result for every archive. The class names met are looked up once per archive.

namespace {

// The start of one CBOR item. The argument is the value of an integer, the length of bytes or
// text, the count of an array or map, the number of a tag, or the raw bits of a double.
struct Head {
    quint8 major = 0;
    quint8 info = 0;
    quint64 argument = 0;
};

// CBOR nesting beyond this is left to the tree (which allows more, and decides).
constexpr int MaxReadNesting = 512;

bool readHead(const uchar *&p, const uchar *end, Head &head) {
    if (p >= end)
        return false;
    // From here `p` has moved even when the result is false, so a caller can't retry from the same
    // pointer.
    const uchar initial = *p++;
    head.major = initial >> 5;
    head.info = initial & 0x1f;
    if (head.info < 24) {
        head.argument = head.info;
        return true;
    }
    if (head.info > 27) // indefinite lengths and reserved values
        return false;
    // Info 24, 25, 26 and 27 mean 1, 2, 4 and 8 bytes, highest first. The bytes 19 01 2c have info
    // 25, so two bytes follow and the argument is 300.
    const int width = 1 << (head.info - 24);
    // Compares what is left instead of forming p + width, which could point past the buffer.
    if (end - p < width)
        return false;
    quint64 argument = 0;
    for (int i = 0; i < width; ++i)
        argument = (argument << 8) | *p++;
    head.argument = argument;
    return true;
}

// Strict UTF-8, as the CBOR parser checks text: no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool isValidUtf8(const uchar *p, const uchar *end) {
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            // ASCII runs, eight bytes at a time
            quint64 word;
            // The mask picks the top bit of each of the eight bytes, all clear in ASCII. The
            // memcpy allows a read at an unaligned address.
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0))
                p += 8;
            continue;
        }
        int extra = 0;
        // These bounds hold for the second byte alone; the later ones are checked against the
        // plain 80 to bf range below.
        uchar low = 0x80, high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            // e0 80 80 would be an overlong form, so the second byte starts at a0; ed a0 80 would
            // be the surrogate U+D800, so it stops at 9f.
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            // In the same way f0 80 would begin an overlong form, and f4 90 would begin U+110000.
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            // Reached for a continuation byte with no lead, for c0 and c1, which can start only
            // overlong forms, and for f5 to ff.
            return false;
        }
        // The sequence needs extra + 1 bytes. The length is tested first, so p[1] is not read past
        // the end.
        if (end - p <= extra || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

bool isOwnTag(quint64 tag) {
    // A new value in Tag has to be added here and in both tag switches, or archives holding it are
    // refused.
    return tag == ObjectTag || tag == SafeArrayTag || tag == JsonArrayTag || tag == JsonObjectTag ||
           tag == DateTimeTag;
}

QString textAt(const uchar *p, quint64 size) {
    // Does no bounds check: the size must come from a head that isOwnForm has already accepted.
    return QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(size));
}

bool isAscii(const uchar *p, quint64 size) {
    return std::all_of(p, p + size, [](uchar c) { return c < 0x80; });
}

} // namespace

// An object's map in the archive, its keys read as they are asked for: the values before the
// key asked for are stepped over, or jumped over once they have been decoded.
struct KeyedUnarchiver::Entries {
    // Points into the archive's bytes without owning them, so the data must outlive the entries.
    struct Entry {
        const uchar *key;
        quint64 keySize;
        // Decided once, when the key is read, so that matches can compare an ASCII key without
        // building a QString.
        bool asciiKey;
        const uchar *value;
        const uchar *valueEnd; // null until the value has been decoded or stepped over
    };

    Entries(Reader *reader, const uchar *firstKey, quint64 count)
        : m_reader(reader), m_next(firstKey), m_unread(count) {}

    // The first entry of `key`, as QCborMap::value finds it; null for none.
    Entry *find(const QString &key);
    // Past the map's end.
    const uchar *end();

private:
    bool readNext();
    static bool matches(const Entry &e, const QString &key);
    const uchar *endOf(Entry &e);

    Reader *m_reader;
    // Holds the keys read so far in archive order. An append may move the entries, so a pointer
    // from find holds only until another key is read.
    QVarLengthArray<Entry, 16> m_entries;
    // Stays at the first key: once there is an entry, readNext works out the next key from the end
    // of the last one.
    const uchar *m_next; // the next key, once the last entry's value has been passed
    quint64 m_unread;
};

// Works in two passes. isOwnForm first checks the whole archive for bounds, text and tags; decode,
// skip and Entries then read the same bytes without checking again, so they must not be used on
// bytes that have not passed it.
struct KeyedUnarchiver::Reader {
    explicit Reader(const uchar *dataEnd) : end(dataEnd) {}

    const uchar *end;
    bool failed = false;
    // Caches the registry's answer, an empty factory included, so that a list of many objects of
    // one class takes the lock once.
    struct KnownClass {
        QByteArray name;
        KeyedArchiver::Factory factory;
    };
    QVarLengthArray<KnownClass, 4> classes;

    // The root of `data`, or nothing when the tree must read it.
    static std::optional<QVariant> read(const QByteArray &data) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        Reader reader(p + data.size());
        Head top;
        if (!readHead(p, reader.end, top) || top.major != MapType)
            return std::nullopt;
        const uchar *format = nullptr, *version = nullptr, *root = nullptr;
        // This pass checks each pair and notes where the three known values start; nothing is
        // decoded until the whole archive has passed.
        for (quint64 i = 0; i < top.argument; ++i) {
            const uchar *key = p;
            Head head;
            // isOwnForm moves `p` past the key while `key` stays behind, so readHead can then
            // leave `key` at the first byte of its text.
            if (!reader.isOwnForm(p, 1) || !readHead(key, reader.end, head) ||
                head.major != TextType)
                return std::nullopt;
            const QByteArrayView name(key, qsizetype(head.argument));
            const uchar *value = p;
            if (!reader.isOwnForm(p, 1))
                return std::nullopt;
            // The first of a repeated key is kept; keys with other names are checked and then
            // ignored.
            if (!format && name == "archive")
                format = value;
            else if (!version && name == "version")
                version = value;
            else if (!root && name == "root")
                root = value;
        }
        Head head;
        // Bytes left after the map rule the archive out, as the offset check does in the tree
        // read.
        if (p != reader.end || !format || !version || !root ||
            !readHead(format, reader.end, head) || head.major != TextType ||
            QByteArrayView(format, qsizetype(head.argument)) != "VyroTV" ||
            !readHead(version, reader.end, head) || head.major != UnsignedType ||
            head.argument != quint64(ArchiveVersion))
            return std::nullopt;
        // When this fails the tree read starts afresh, so factories and initWithCoder may run a
        // second time, on new objects.
        QVariant value = reader.decode(root, 0);
        if (reader.failed)
            return std::nullopt;
        return value;
    }

    // Walks one item whole (moving `p` past it): whether it is all in the writer's form.
    bool isOwnForm(const uchar *&p, int nesting) const {
        Head head;
        if (nesting > MaxReadNesting || !readHead(p, end, head))
            return false;
        switch (head.major) {
        case UnsignedType:
        case NegativeType:
            // Keeps the later casts to qint64 in range. The largest argument, 2^63 - 1, as a
            // negative is -1 - (2^63 - 1) = -2^63, just the smallest qint64.
            return head.argument <= quint64(std::numeric_limits<qint64>::max());
        case BytesType:
        case TextType: {
            // The length is compared with the bytes left before `p` moves, so a huge length can't
            // carry it out of the buffer.
            if (head.argument > quint64(end - p))
                return false;
            const uchar *from = p;
            p += head.argument;
            return head.major == BytesType || isValidUtf8(from, p);
        }
        case ArrayType:
        case MapType: {
            const quint64 items = head.major == MapType ? 2 : 1;
            // An item takes at least one byte, so a false, huge count runs out of data and fails
            // here. That also bounds the counts decode later passes to reserve.
            for (quint64 i = 0; i < head.argument; ++i)
                for (quint64 j = 0; j < items; ++j)
                    if (!isOwnForm(p, nesting + 1))
                        return false;
            return true;
        }
        case TagType:
            return isOwnTag(head.argument) && isOwnForm(p, nesting + 1);
        default: // simple values and floats
            // Info 20 to 23 are false, true, null and undefined, and 27 is a 64-bit double.
            // Shorter floats go to the tree.
            return (head.info >= 20 && head.info <= 23) || head.info == 27;
        }
    }

    // Moves `p` past one item already found in the writer's form.
    void skip(const uchar *&p) const {
        Head head;
        // The result can be ignored because isOwnForm has already read this same head.
        readHead(p, end, head);
        switch (head.major) {
        case BytesType:
        case TextType:
            p += head.argument;
            return;
        case ArrayType:
            for (quint64 i = 0; i < head.argument; ++i)
                skip(p);
            return;
        case MapType:
            // A map holds a key and a value for each count, so three pairs are six items.
            for (quint64 i = 0; i < 2 * head.argument; ++i)
                skip(p);
            return;
        case TagType:
            skip(p);
            return;
        // Integers, simple values and doubles lie wholly in their head, which is already passed.
        default:
            return;
        }
    }

    void fail() { failed = true; }

    // As State::decode does for the same value in the tree; `p` moves past it.
    QVariant decode(const uchar *&p, int depth) {
        // After a failure `p` no longer moves, so positions and values from then on mean nothing
        // and callers must look at `failed`.
        if (failed)
            return {};
        if (depth > MaxDepth) {
            fail();
            return {};
        }
        Head head;
        readHead(p, end, head);
        switch (head.major) {
        case UnsignedType:
            // The width written is not kept: an int, a short or a uint comes back as qlonglong.
            return qlonglong(head.argument);
        case NegativeType:
            // The argument counts down from -1, so 4 stands for -5.
            return qlonglong(-1 - qint64(head.argument));
        case BytesType: {
            const QByteArray bytes(reinterpret_cast<const char *>(p), qsizetype(head.argument));
            p += head.argument;
            return bytes;
        }
        case TextType: {
            const QString text = textAt(p, head.argument);
            p += head.argument;
            return text;
        }
        case ArrayType: {
            QVariantList list;
            list.reserve(qsizetype(head.argument));
            for (quint64 i = 0; i < head.argument && !failed; ++i)
                list.append(decode(p, depth + 1));
            return list;
        }
        case MapType: {
            QVariantMap map;
            for (quint64 i = 0; i < head.argument && !failed; ++i) {
                Head key;
                readHead(p, end, key);
                // The tree decode refuses such a map as well, so the archive ends up unreadable
                // either way.
                if (key.major != TextType) {
                    fail();
                    return {};
                }
                const QString name = textAt(p, key.argument);
                p += key.argument;
                // A repeated key replaces the earlier value here, whereas Entries::find gives an
                // object the first one.
                map.insert(name, decode(p, depth + 1));
            }
            return map;
        }
        case TagType:
            return decodeTagged(head.argument, p, depth);
        default:
            switch (head.info) {
            case 20:
                return false;
            case 21:
                return true;
            case 22:
                // Null and undefined stay apart: null becomes a valid variant holding nullptr,
                // undefined an invalid one.
                return QVariant::fromValue(nullptr);
            case 23:
                return {};
            default: {
                double d;
                // readHead put the bytes together by value, so these are the double's bits on a
                // host of either byte order.
                std::memcpy(&d, &head.argument, sizeof d);
                return d;
            }
            }
        }
    }

    QVariant decodeTagged(quint64 tag, const uchar *&p, int depth) {
        // Kept because readHead moves `p` on, and the JSON case needs the item from its first
        // byte.
        const uchar *inner = p;
        Head head;
        readHead(p, end, head);
        switch (tag) {
        case SafeArrayTag: {
            if (head.major != ArrayType)
                break;
            QVariantList elements;
            elements.reserve(qsizetype(head.argument));
            for (quint64 i = 0; i < head.argument; ++i) {
                QVariant element = decode(p, depth + 1);
                // Also met when the nested decode failed. This break leaves the loop alone, and
                // the size check after it turns the short list into a failure.
                if (!element.isValid()) // a list never holds nothing
                    break;
                elements.append(std::move(element));
            }
            if (quint64(elements.size()) != head.argument)
                break;
            return QVariant::fromValue(std::make_shared<LHSafeMutableArray>(std::move(elements)));
        }
        case JsonArrayTag:
        case JsonObjectTag: {
            // Rare: the tree converts these as it does everywhere else.
            p = inner;
            // Used to find where the item ends, so that exactly its bytes are handed to the CBOR
            // parser.
            skip(p);
            const QCborValue value =
                QCborValue::fromCbor(QByteArray(reinterpret_cast<const char *>(inner), p - inner));
            if (tag == JsonArrayTag && value.isArray())
                return value.toArray().toJsonArray();
            if (tag == JsonObjectTag && value.isMap())
                return value.toMap().toJsonObject();
            break;
        }
        case DateTimeTag:
            if (head.major == UnsignedType)
                return QDateTime::fromMSecsSinceEpoch(qint64(head.argument), Qt::UTC);
            if (head.major == NegativeType)
                return QDateTime::fromMSecsSinceEpoch(-1 - qint64(head.argument), Qt::UTC);
            break;
        case ObjectTag: {
            Head name;
            // The order matters: `p` moves on to the name only once the array is known to hold two
            // items.
            if (head.major != ArrayType || head.argument != 2 || !readHead(p, end, name) ||
                name.major != TextType)
                break;
            // `p` stands at the name's text here and is moved past it on the next line, ready for
            // the map's head.
            ArchivablePtr object = create(p, name.argument);
            p += name.argument;
            Head map;
            readHead(p, end, map);
            if (map.major != MapType)
                break;
            Entries entries(this, p, map.argument);
            if (!object)
                break;
            // The object asks for its keys through this unarchiver, which points at the local
            // `entries`, so it must not be kept after initWithCoder returns.
            object->initWithCoder(KeyedUnarchiver(&entries, this, depth));
            // The object may have left keys unread or read them out of order. Going to the map's
            // true end puts `p` at the next item for the enclosing list or map.
            p = entries.end();
            if (failed)
                return {};
            return QVariant::fromValue(object);
        }
        default:
            break;
        }
        // A `break` out of the switch above ends here, so a badly shaped item fails the whole
        // read.
        fail();
        return {};
    }

    // A new object of the class named by the text at `name`; null for a class not registered.
    ArchivablePtr create(const uchar *name, quint64 size) {
        const QByteArrayView bytes(name, qsizetype(size));
        auto known = std::find_if(classes.begin(), classes.end(),
                                  [&](const KnownClass &c) { return c.name == bytes; });
        if (known == classes.end()) {
            // An unregistered name is stored as well, with an empty factory, and gives null each
            // time it is met.
            classes.append({bytes.toByteArray(), factoryFor(textAt(name, size))});
            known = classes.end() - 1;
        }
        return known->factory ? known->factory() : nullptr;
    }
};

bool KeyedUnarchiver::Entries::matches(const Entry &e, const QString &key) {
    if (!e.asciiKey)
        return textAt(e.key, e.keySize) == key;
    // For ASCII the byte count equals the character count, so differing lengths settle it without
    // comparing text.
    return qsizetype(e.keySize) == key.size() &&
           key == QLatin1StringView(reinterpret_cast<const char *>(e.key), qsizetype(e.keySize));
}

const uchar *KeyedUnarchiver::Entries::endOf(Entry &e) {
    // Worked out once and kept. decodeObjectForKey fills it in after a decode, which spares
    // walking the value again.
    if (!e.valueEnd) {
        const uchar *p = e.value;
        m_reader->skip(p);
        e.valueEnd = p;
    }
    return e.valueEnd;
}

bool KeyedUnarchiver::Entries::readNext() {
    if (m_unread == 0 || m_reader->failed)
        return false;
    // Keys follow one another directly, so the next begins where the last value ends; the first
    // begins at m_next.
    const uchar *p = m_entries.isEmpty() ? m_next : endOf(m_entries.back());
    Head key;
    readHead(p, m_reader->end, key);
    if (key.major != TextType) { // QCborMap finds no text key in it: the tree decides
        m_reader->fail();
        return false;
    }
    --m_unread;
    // The value starts right after the key's text; its end stays null until it is needed.
    m_entries.append({p, key.argument, isAscii(p, key.argument), p + key.argument, nullptr});
    return true;
}

KeyedUnarchiver::Entries::Entry *KeyedUnarchiver::Entries::find(const QString &key) {
    // Keys already read are tried first and in archive order, so the first of a repeated key wins.
    // The rest are read just as far as the match.
    for (Entry &e : m_entries)
        if (matches(e, key))
            return &e;
    while (readNext())
        if (matches(m_entries.back(), key))
            return &m_entries.back();
    return nullptr;
}

const uchar *KeyedUnarchiver::Entries::end() {
    // Reading the remaining keys steps over each value but the last, which endOf then passes. An
    // empty map ends at m_next, just after its head.
    while (readNext()) {
    }
    return m_entries.isEmpty() ? m_next : endOf(m_entries.back());
}

void KeyedArchiver::registerClass(const QString &className, Factory factory) {
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    // Registering a name again replaces its factory.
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
    // Promises three pairs, so exactly three keys with their values must follow.
    archiver.writeHead(MapType, 3);
    archiver.writeText(ArchiveFormatKey);
    archiver.writeText(ArchiveFormatName);
    archiver.writeText(ArchiveVersionKey);
    archiver.writeHead(UnsignedType, ArchiveVersion);
    archiver.writeText(ArchiveRootKey);
    archiver.writeValue(root, 0);
    // The buffer may hold half an item by now, so it is dropped whole; empty bytes are the sign of
    // failure.
    if (out.failed)
        return {};
    out.bytes.squeeze();
    return out.bytes;
}

QVariant KeyedArchiver::unarchiveObjectWithData(const QByteArray &data) {
    // An archived undefined root gives an optional that holds an invalid QVariant. That counts as
    // read, and the tree is not tried.
    if (std::optional<QVariant> root = KeyedUnarchiver::Reader::read(data))
        return *std::move(root);
    return unarchiveCborObjectWithData(data);
}

QVariant KeyedArchiver::unarchiveCborObjectWithData(const QByteArray &data) {
    QCborParserError error;
    const QCborValue top = QCborValue::fromCbor(data, &error);
    // An offset short of the size means that bytes follow the map, and the data is refused.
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
    // Stops before the file is touched, so a failed encode leaves the earlier archive in place.
    if (bytes.isEmpty())
        return false;
    // Every store holds the user's own data (play history, resume positions, searches).
    return PrivateFiles::writeFile(path, bytes);
}

QVariant KeyedArchiver::unarchiveObjectWithFile(const QString &path) {
    QFile file(path);
    // A file that can't be opened gives the same invalid QVariant as a refused archive; callers
    // can't tell the two apart.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unarchiveObjectWithData(file.readAll());
}

void KeyedArchiver::encodeObject(const QVariant &value, const QString &key) {
    // An invalid value leaves the key out, and a value written earlier under that key stays as it
    // was.
    if (!value.isValid() || m_out->failed)
        return;
    QByteArray &bytes = m_out->bytes;
    // Encoding a key again replaces its value, so the object's map holds each key once and the
    // entry count is right for its head.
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
        // If a 1-byte value becomes 3 bytes, shift is 2: this entry keeps its start, its end moves
        // by 2, and the entries after it move whole. Those before it lie earlier in the buffer and
        // stay.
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
    // Marks the value alone, without its key, as offsets into the shared buffer.
    m_entries.append({key, start, bytes.size()});
}

void KeyedArchiver::writeHead(quint8 majorType, quint64 argument) {
    QByteArray &bytes = m_out->bytes;
    // The major type fills the top three bits. A text of 7 characters starts with 0x67, and the
    // integer 300 becomes 19 01 2c.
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
    // Writes the highest byte first, as readHead expects.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((argument >> shift) & 0xff));
}

void KeyedArchiver::writeText(QStringView text) {
    QByteArray &bytes = m_out->bytes;
    // The head must give the length in bytes. For ASCII that is the character count, so the text
    // is copied straight in; other text has to be converted before its length is known.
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
    // Taken after the resize, which may have moved the buffer.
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
    // 0xfb is major type 7 with info 27, a 64-bit float; its eight bytes follow, highest first.
    m_out->bytes.append(char(0xfb));
    for (int shift = 56; shift >= 0; shift -= 8)
        m_out->bytes.append(char((bits >> shift) & 0xff));
}

void KeyedArchiver::writeInteger(qint64 value) {
    // For -5 the inverted bits are 4, written as the single byte 0x24, and decode turns 4 back
    // into -5.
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
        // Kinds not handled above are encoded by Qt itself.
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
    // Shares the output but has its own entries, so the count below covers this object's keys and
    // not those of objects inside it.
    KeyedArchiver nested(m_out, depth);
    object.encodeWithCoder(nested);
    if (m_out->failed)
        return;
    const quint64 count = quint64(nested.m_entries.size());
    if (count < 24) {
        bytes[headAt] = char((MapType << 5) | count);
        return;
    }
    // With 24 keys the head is b8 18, so two bytes replace the one kept. It is written at the end
    // and then moved into place, as encodeObject does. The offsets in `nested` are out of date
    // afterwards, but it is not used again.
    const qsizetype end = bytes.size();
    writeHead(MapType, count);
    const QByteArray head = bytes.sliced(end);
    bytes.truncate(end);
    bytes.replace(headAt, 1, head);
}

void KeyedArchiver::writeValue(const QVariant &value, int depth) {
    if (m_out->failed)
        return;
    // This also ends objects that contain one another in a circle: each level adds one to the
    // depth until the archive fails.
    if (depth > MaxDepth) {
        m_out->failed = true;
        return;
    }
    QByteArray &bytes = m_out->bytes;
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::UnknownType:
        // In a list or map the value still needs its place, because the head has already given the
        // count.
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
        // A larger value doesn't fit the signed range the readers accept, so it is stored as a
        // double: it comes back as one and may lose its low digits.
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return writeInteger(qint64(u));
        return writeDouble(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return writeDouble(value.toDouble());
    case QMetaType::QString: {
        // The type id has been checked, so the stored string can be read in place without a copy.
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
        // Stores the instant and not its time zone; it reads back as the same moment in UTC.
        return writeInteger(dt.toMSecsSinceEpoch());
    }
    case QMetaType::QJsonArray:
        writeHead(TagType, JsonArrayTag);
        return writeCbor(QCborArray::fromJsonArray(value.toJsonArray()));
    case QMetaType::QJsonObject:
        writeHead(TagType, JsonObjectTag);
        return writeCbor(QCborMap::fromJsonObject(value.toJsonObject()));
    case QMetaType::QJsonValue:
        // The same value in another form, so the depth does not grow.
        return writeValue(value.value<QJsonValue>().toVariant(), depth);
    case QMetaType::QVariantList: {
        const QVariantList *list = static_cast<const QVariantList *>(value.constData());
        writeHead(ArrayType, quint64(list->size()));
        for (const QVariant &element : *list)
            writeValue(element, depth + 1);
        return;
    }
    case QMetaType::QStringList: {
        // Written as a plain array of texts, so it reads back as a QVariantList and not a
        // QStringList.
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
    // These type ids are given at run time and can't be case labels, so they are compared after
    // the switch.
    if (type == qMetaTypeId<std::shared_ptr<LHSafeMutableArray>>()) {
        const auto list = value.value<std::shared_ptr<LHSafeMutableArray>>();
        if (!list) {
            bytes.append(char(SimpleUndefined));
            return;
        }
        // One snapshot gives both the count and the elements, so the head stays right even if the
        // list changes meanwhile.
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
    // Fails the whole archive instead of leaving the value out, which would break the counts
    // already written.
    m_out->failed = true; // a type the codec does not carry
}

QVariant KeyedUnarchiver::State::decode(const QCborValue &value, int depth) {
    if (failed)
        return {};
    // Uses the same limit and counting as Reader's decode, so both refuse the same depth of
    // values.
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
        // Catches the early break above: of three elements with the second undefined, one was
        // added, and 1 is not 3.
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
        // The shape is checked before a factory runs, so no object is made for a malformed pair.
        if (!inner.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isMap())
            break;
        const KeyedArchiver::Factory factory = factoryFor(pair.at(0).toString());
        ArchivablePtr object = factory ? factory() : nullptr;
        if (!object)
            break;
        object->initWithCoder(KeyedUnarchiver(pair.at(1).toMap(), this, depth));
        // The object may be half filled at this point, so it is dropped.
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
    if (m_entries) {
        Entries::Entry *entry = m_entries->find(key);
        if (!entry)
            return {};
        const uchar *p = entry->value;
        // A nested object reads through entries of its own, so `entry` stays valid during this
        // call.
        QVariant value = m_reader->decode(p, m_depth + 1);
        // After a failure `p` may have stopped inside the value, so it is not recorded as the end.
        if (!m_reader->failed)
            entry->valueEnd = p;
        return value;
    }
    const QCborValue value = m_map.value(key);
    // QCborMap gives undefined for a missing key, so a missing key and a stored undefined both
    // come back invalid; containsValueForKey tells them apart.
    if (value.isUndefined())
        return {};
    return m_state->decode(value, m_depth + 1);
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const {
    // Though const, this may read further keys into the shared entries.
    return m_entries ? m_entries->find(key) != nullptr : m_map.contains(key);
}
