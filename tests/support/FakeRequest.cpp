/*
 * Looks up and decodes the parts of a received request. The accessors work from the stored fields
 * on each call and cache nothing; query strings and form bodies share one parser, parseUrlEncoded.
 * parseMultipart splits a form upload into fields, using headerParameter for the boundary and for
 * the names in each part's headers.
 */
#include "FakeRequest.h"

#include <QStringList>
#include <QUrl>

namespace {

// Value of a `; key=value` parameter in a header value, quotes removed.
QByteArray headerParameter(const QByteArray &value, const QByteArray &key) {
    const QList<QByteArray> parts = value.split(';');
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const int eq = part.indexOf('=');
        // Only the header's side is lowered, so key has to be passed in lower case.
        if (eq < 0 || part.left(eq).trimmed().toLower() != key)
            continue;
        QByteArray v = part.mid(eq + 1).trimmed();
        // The size test keeps a single quote character from counting as both ends.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

QString decodeComponent(QByteArray text) {
    // Plus signs are replaced first, so an encoded one survives: "a+b%2Bc" becomes "a b+c".
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

} // namespace

QByteArray FakeRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Needed to tell a header sent with an empty value from an absent one, as both compare equal to an
// empty QByteArray.
bool FakeRequest::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QPair<QString, QString>> FakeRequest::queryItems() const {
    return parseUrlEncoded(query);
}

QString FakeRequest::queryItem(const QString &key) const {
    for (const auto &item : queryItems())
        if (item.first == key)
            return item.second;
    return {};
}

QMap<QString, QString> FakeRequest::ownQueryItems() const {
    static const QStringList defaults{"device",    "osType", "appVersion",
                                      "osVersion", "ticket", "mac"};
    // A repeated key keeps its last value here, whereas queryItem returns the first; the map also
    // gives up the arrival order.
    QMap<QString, QString> items;
    for (const auto &[key, value] : queryItems())
        if (!defaults.contains(key))
            items.insert(key, value);
    return items;
}

QList<QPair<QString, QString>> FakeRequest::formItems() const {
    return parseUrlEncoded(body);
}

// The pointer leads into multipart and holds only while the request exists and that list is
// unchanged.
const FakeMultipartField *FakeRequest::field(const QByteArray &name) const {
    for (const auto &f : multipart)
        if (f.name == name)
            return &f;
    return nullptr;
}

// "a=1&&b=x=y&c" gives a with "1", b with "x=y" and c with a null value: empty pairs are skipped
// and only the first "=" divides.
QList<QPair<QString, QString>> FakeRequest::parseUrlEncoded(const QByteArray &text) {
    QList<QPair<QString, QString>> items;
    if (text.isEmpty())
        return items;
    for (const QByteArray &pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        if (eq < 0)
            items.append({decodeComponent(pair), QString()});
        else
            items.append({decodeComponent(pair.left(eq)), decodeComponent(pair.mid(eq + 1))});
    }
    return items;
}

QList<FakeMultipartField> FakeRequest::parseMultipart(const QByteArray &contentType,
                                                      const QByteArray &body) {
    QList<FakeMultipartField> fields;
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return fields;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return fields;
    const QByteArray delimiter = "--" + boundary;

    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        // The delimiter line ends with CRLF (transport padding is not used by clients).
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        if (lineEnd < 0)
            break;
        const qsizetype partStart = lineEnd + 2;
        // The CRLF before a delimiter belongs to the delimiter, so a line break that ends the data
        // itself survives. pos is then set on the delimiter, where the loop expects it. A part
        // with no delimiter after it is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, partStart);
        if (next < 0)
            break;
        const QByteArray part = body.mid(partStart, next - partStart);
        pos = next + 2;

        FakeMultipartField field;
        qsizetype headEnd = part.indexOf("\r\n\r\n");
        QByteArray head;
        // Checked first, since the data of a part without headers may itself hold a blank line,
        // and the text before that would be read as headers.
        if (part.startsWith("\r\n")) { // a part without headers
            field.data = part.mid(2);
        } else if (headEnd >= 0) {
            head = part.left(headEnd);
            field.data = part.mid(headEnd + 4);
        } else {
            // A part with no blank line is skipped; pos already stands on the next delimiter, so
            // the loop goes on.
            continue;
        }
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            const int colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = l.left(colon).trimmed();
            const QByteArray value = l.mid(colon + 1).trimmed();
            field.headers.append({name, value});
            if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                field.name = headerParameter(value, "name");
                field.fileName = headerParameter(value, "filename");
            } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                field.contentType = value;
            }
        }
        fields.append(field);
    }
    return fields;
}
