/*
 * Builds three request shapes from a parameter map, changing the caller's HttpRequest in place.
 * The GET and form variants share the text made by pairs, while the multipart variant assembles
 * its body itself, parameters first and files after them. Both POST variants finish the body
 * before setting Content-Length, which is taken from its size.
 */
#include "uikit/HttpRequestGetAndPostParams.h"

#include "uikit/OTHTTPRequest.h"

#include <QStringEncoder>
#include <QUuid>

namespace {

const char *const kOctetStream = "application/octet-stream";

bool isText(const QVariant &value) {
    // Tests the stored type, not whether it converts: a variant holding the number 5 is not text,
    // though its toString would give "5".
    return value.typeId() == QMetaType::QString;
}

} // namespace

QString HttpRequestGetAndPostParams::pairs(const QVariantMap &params) {
    QString text;
    const QStringList keys = params.keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QVariant value = params.value(keys[i]);
        if (!isText(value))
            continue;
        text +=
            OTHTTPRequest::urlEncode(keys[i]) + '=' + OTHTTPRequest::urlEncode(value.toString());
        if (i != keys.size() - 1)
            text += '&';
    }
    return text;
}

void HttpRequestGetAndPostParams::setUpGetParams(HttpRequest &request, const QVariantMap &params) {
    QString base = request.url.toString(QUrl::FullyEncoded);
    const qsizetype question = base.indexOf('?');
    if (question >= 0)
        base.truncate(question);
    // StrictMode takes the text as it stands; the tolerant mode would try to correct stray
    // characters in pairs that are already encoded.
    request.url = QUrl(base + '?' + pairs(params), QUrl::StrictMode);
}

void HttpRequestGetAndPostParams::setUpPostParams(HttpRequest &request, const QVariantMap &params) {
    request.body = pairs(params).toUtf8();
    // The length counts bytes after the UTF-8 conversion, not characters.
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
    request.setHeader("Content-Type", kFormContentType);
    request.method = "POST";
}

void HttpRequestGetAndPostParams::setUpMultiPartFormDataRequestWithPostParams(
    HttpRequest &request, const QVariantMap &params,
    const QList<OTHTTPRequestUploadFile> &filesArray, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    const auto enc = [&encoder](const QString &text) -> QByteArray { return encoder.encode(text); };
    // A new UUID for each call makes it very unlikely that the delimiter occurs within a part's
    // data.
    const QByteArray boundary =
        kBoundaryPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    if (request.header("Content-Type").isNull()) {
        const QByteArray charset =
            QByteArray(QStringConverter::nameForEncoding(encoding)).toLower();
        request.setHeader("Content-Type",
                          "multipart/form-data; charset=" + charset + "; boundary=" + boundary);
    }
    // Starts with a line break because part data carries none of its own at the end; that break
    // belongs to the delimiter, not to the data.
    const QByteArray separator = enc("\r\n--") + boundary + enc("\r\n");
    QByteArray body = enc("--") + boundary + enc("\r\n");

    const QStringList keys = params.keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        body += enc("Content-Disposition: form-data; name=\"" + keys[i] + "\"\r\n\r\n");
        body += enc(params.value(keys[i]).toString());
        // Separators stand only between parts, so the last parameter gets one just when a file
        // follows: two parameters and one file make two separators.
        if (i != keys.size() - 1 || !filesArray.isEmpty())
            body += separator;
    }
    for (qsizetype i = 0; i < filesArray.size(); ++i) {
        const OTHTTPRequestUploadFile &file = filesArray[i];
        body += enc("Content-Disposition: form-data; name=\"" + file.name + "\"; filename=\"" +
                    file.fileName + "\"\r\n");
        body += enc("Content-Type: " +
                    (file.contentType.isEmpty() ? QString(kOctetStream) : file.contentType) +
                    "\r\n\r\n");
        // File bytes go in unchanged, without passing through the text encoder.
        body += file.fileData;
        if (i != filesArray.size() - 1)
            body += separator;
    }
    // The two dashes after the boundary mark the end of the whole body.
    body += enc("\r\n--") + boundary + enc("--\r\n");

    request.body = body;
    request.setHeader("Content-Length", QByteArray::number(body.size()));
    request.method = "POST";
}
