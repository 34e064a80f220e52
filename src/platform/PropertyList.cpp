/*
 * Reads property lists with libplist and turns the node tree into Qt values. The entry points
 * build on each other: a dictionary read goes through the file read, which passes its bytes to the
 * parser. The resulting QVariant holds copies, so the C tree is freed before the caller sees it.
 * Failure is an empty optional, with the reason written to the error string if the caller gave
 * one.
 */
#include "platform/PropertyList.h"

#include "platform/StartupTrace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

// Takes ownership of a string that libplist allocated: it is copied and then freed. Null gives a
// null QString, and free accepts null.
QString takeString(char *s) {
    const QString text = s ? QString::fromUtf8(s) : QString();
    free(s);
    return text;
}

// Recurses through arrays and dictionaries. The node is only borrowed; values fetched through
// out-pointers are allocated for us and freed here.
QVariant toVariant(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return bool(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Negative integers are stored as their two's complement.
        return qint64(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        char *s = nullptr;
        plist_get_string_val(node, &s);
        return takeString(s);
    }
    case PLIST_DATA: {
        char *d = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &d, &length);
        // The constructor copies the bytes, so the buffer can be freed right after.
        QByteArray bytes(d, qsizetype(length));
        free(d);
        return bytes;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The 64-bit offset keeps the sum from overflowing. For sec 1 and usec 500000 it gives
        // 978307201 * 1000 + 500 = 978307201500 ms, half a second past 2001-01-01 00:00:01 UTC.
        return QDateTime::fromMSecsSinceEpoch((kPlistEpochOffset + sec) * 1000 + usec / 1000,
                                              Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        // QVariantMap sorts by key, so the order of entries in the file is not kept.
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value is how the iterator signals the end.
            if (!value) {
                free(key);
                break;
            }
            // The key is ours and takeString() frees it; the value still belongs to the tree and
            // must not be freed.
            map.insert(takeString(key), toVariant(value));
        }
        free(it);
        return map;
    }
    // Becomes a plain integer, so callers cannot tell it from a PLIST_UINT afterwards.
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return qint64(v);
    }
    // Other node types become an invalid QVariant, which still takes its place in the enclosing
    // list or map.
    default:
        return {};
    }
}

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray &data, QString *error) {
    // The parser takes a 32-bit length; a larger size would be cut down by the cast below.
    if (data.isEmpty() || data.size() > std::numeric_limits<uint32_t>::max()) {
        if (error)
            *error = QStringLiteral("not a property list");
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        if (error)
            *error = QStringLiteral("not a property list");
        return std::nullopt;
    }
    // Frees the root, and with it the whole tree, once toVariant() has copied everything out.
    std::unique_ptr<void, void (*)(plist_t)> guard(root, plist_free);
    return toVariant(root);
}

std::optional<QVariant> PropertyList::readFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromData(file.readAll(), error);
}

std::optional<QVariantMap> PropertyList::readDictionary(const QString &path, QString *error) {
    const auto value = readFile(path, error);
    if (!value)
        return std::nullopt;
    // A list whose root is an array or a single value parses well but is refused here.
    if (value->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = QStringLiteral("the top level is not a dictionary");
        return std::nullopt;
    }
    // The bundle's configuration files are read during the launch: the start-up trace
    // shows when.
    if (StartupTrace::isEnabled())
        StartupTrace::mark(
            ("property list read: " + QFileInfo(path).fileName().toUtf8()).constData());
    return value->toMap();
}
