/*
 * Writes a map of values as a multipart/form-data request body. appendPostData() draws one
 * boundary and gives it both to the Content-Type header and to postBody(), because a receiver
 * splits the body at the boundary that the header names. The body has to be in place before its
 * size is read for Content-Length.
 */
#include "NetworkModel/Classes/deprecated/mapping/RequestPostData.h"

#include <QLocale>
#include <QUuid>

namespace {
const char *const kContentTypePrefix = "multipart/form-data; charset=utf-8; boundary=";
const char *const kBoundaryPrefix = "Boundary-";
const char *const kSkippedKey = "pic";
const char *const kDisposition = "Content-Disposition: form-data; name=\"";
} // namespace

QString RequestPostData::newBoundary() {
    return QString::fromLatin1(kBoundaryPrefix) +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Flags and floating-point values are caught before the default, since QVariant's own toString()
// would turn a flag into "true" or "false". A double is written with the fewest digits that read
// back as the same value, so 0.1 gives "0.1".
QByteArray RequestPostData::valueText(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString().toUtf8();
    }
}

QByteArray RequestPostData::postBody(const QVariantMap &params, const QString &boundary) {
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    // A QVariantMap iterates in key order, so the parts come out sorted by key, whatever order
    // they were inserted in.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == QLatin1String(kSkippedKey))
            continue;
        body += "--" + b + "\r\n";
        body += kDisposition + it.key().toUtf8() + "\"\r\n\r\n";
        body += valueText(it.value()) + "\r\n";
    }
    body += "\r\n--" + b + "--";
    return body;
}

void RequestPostData::appendPostData(HttpRequest &request, const QVariantMap &params) {
    const QString boundary = newBoundary();
    request.setHeader("Content-Type", kContentTypePrefix + boundary.toUtf8());
    request.body = postBody(params, boundary);
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
}
