/*
 * Reads loosely typed values, as they come from JSON or an archive, as text, integer, number, flag
 * or list. Each reader switches on the type the variant holds and falls back to a null text, 0,
 * false or an empty result instead of failing. Text goes through the static leading... and
 * textFlag parsers, which read a usable beginning and ignore the rest. List access works alike on
 * a lock-protected list and a JSON array.
 */
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Converting a double outside the range of qint64 is undefined behaviour, so such values are
// clamped first. The upper literal rounds to 2^63, the first double that no longer fits, hence the
// >=.
qint64 saturate(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

QVariant fromJson(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Array:
        // Arrays and objects keep their JSON types; toVariant() would turn them into a
        // QVariantList and a QVariantMap.
        return v.toArray();
    case QJsonValue::Object:
        return v.toObject();
    case QJsonValue::Null:
        // A JSON null becomes a valid variant holding nullptr, distinct from the invalid one for
        // undefined; isNull() accepts both.
        return QVariant::fromValue(nullptr);
    case QJsonValue::Undefined:
        return {};
    default:
        return v.toVariant();
    }
}

} // namespace

QVariant ModelValue::plainVariant(const QVariant &value) {
    if (value.typeId() != QMetaType::QJsonValue)
        return value;
    return fromJson(value.value<QJsonValue>());
}

bool ModelValue::isNull() const {
    return !m_value.isValid() || m_value.typeId() == QMetaType::Nullptr;
}

bool ModelValue::isNumber() const {
    switch (m_value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString ModelValue::text() const {
    switch (m_value.typeId()) {
    case QMetaType::QString:
        return m_value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(m_value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(m_value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = m_value.toDouble();
        // Whole doubles below 2^53 are printed as integers, so 5.0 reads "5" and never takes
        // exponent form; 2.5 goes on to the shortest text that reads back to the same double.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return m_value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

qint64 ModelValue::integer() const {
    switch (m_value.typeId()) {
    case QMetaType::QString:
        return leadingInteger(m_value.toString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return m_value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = m_value.toULongLong();
        // Values above the signed maximum would turn negative in the cast, so they stop at the
        // maximum.
        return u > qulonglong(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return saturate(m_value.toDouble());
    case QMetaType::Bool:
        return m_value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double ModelValue::number() const {
    if (m_value.typeId() == QMetaType::QString)
        return leadingNumber(m_value.toString());
    if (isNumber() || m_value.typeId() == QMetaType::Bool)
        return m_value.toDouble();
    return 0;
}

bool ModelValue::flag() const {
    if (m_value.typeId() == QMetaType::QString)
        return textFlag(m_value.toString());
    if (isNumber()) {
        // Tested as a double, so 0.5 is true although integer() gives 0 for it; NaN is false.
        const double d = m_value.toDouble();
        return d != 0 && !std::isnan(d);
    }
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool();
    return false;
}

qint64 ModelValue::count() const {
    if (auto list = safeList())
        return list->count();
    if (isJsonList())
        return m_value.toJsonArray().size();
    return 0;
}

ModelValue ModelValue::at(qint64 index) const {
    if (auto list = safeList())
        return ModelValue(list->objectAtIndex(index));
    if (isJsonList()) {
        const QJsonArray array = m_value.toJsonArray();
        if (index >= 0 && index < array.size())
            return ModelValue(fromJson(array.at(index)));
    }
    return {};
}

// An item without a text form adds a null text, so positions match those of the list.
QStringList ModelValue::texts() const {
    QStringList result;
    const qint64 n = count();
    for (qint64 i = 0; i < n; ++i)
        result.append(at(i).text());
    return result;
}

// Skips leading spaces, takes one sign and stops at the first non-digit: " -42px" gives -42, and
// text without digits gives 0.
qint64 ModelValue::leadingInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Checks before multiplying, so value * 10 + digit cannot overflow. Once set, the flag
        // decides the result whatever digits follow. The minimum itself, one larger in magnitude
        // than the maximum, also takes this path and still comes out exact.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (overflow)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -value : value;
}

double ModelValue::leadingNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    // The longest prefix that reads as a number.
    qsizetype end = 0;
    while (end < trimmed.size() && QStringView(u"+-.eE0123456789").contains(trimmed[end]))
        ++end;
    // Drops one character at a time until the rest parses: "12.5e" fails, then "12.5" is returned.
    for (; end > 0; --end) {
        bool ok = false;
        const double d = trimmed.left(end).toDouble(&ok);
        if (ok)
            return d;
    }
    return 0;
}

// The first character after spaces, one sign and any zeros decides: "007" and "yes" are true, "0"
// and "on" false. "0.5" is false too, because the point follows the zero, unlike the number 0.5 in
// flag().
bool ModelValue::textFlag(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}
