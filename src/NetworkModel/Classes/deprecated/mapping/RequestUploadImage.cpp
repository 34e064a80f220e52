/*
 * Builds multipart bodies around one JPEG in two ways: appendImageData() keeps what the request
 * body already holds and adds the picture after it, while appendImageAndFormData() replaces the
 * body with form fields followed by the picture. Each draws a new boundary from RequestPostData
 * and must pass the same one to its body builder and to the Content-Type header. The picture bytes
 * go in raw, with no text encoding.
 */
#include "NetworkModel/Classes/deprecated/mapping/RequestUploadImage.h"

#include "NetworkModel/Classes/deprecated/mapping/RequestPostData.h"

namespace {
const char *const kImageSkippedKey = "pic";
const char *const kImageDisposition = "Content-Disposition: form-data; name=\"";
} // namespace

QByteArray RequestUploadImage::imagePart(const QByteArray &body, const QByteArray &jpeg,
                                         const QString &name, const QString &boundary) {
    const QByteArray b = boundary.toUtf8();
    QByteArray out = body;
    out += "--" + b + "\r\n";
    out += kImageDisposition + name.toUtf8() + "\"; filename=\"image.jpeg\"\r\n";
    // This counts the picture's bytes alone, not the part's headers or the boundary lines: a
    // picture of 5000 bytes gives 5000 although the part is longer.
    out += "Content-Length: " + QByteArray::number(jpeg.size()) + "\r\n";
    out += "Content-Type: image/jpeg\r\n\r\n";
    out += jpeg;
    // The line break before the boundary belongs to the delimiter, so the receiver gets the
    // picture back without extra bytes at its end.
    out += "\r\n--" + b + "--\r\n";
    return out;
}

void RequestUploadImage::appendImageData(HttpRequest &request, const QByteArray &jpeg,
                                         const QString &name) {
    const QString boundary = RequestPostData::newBoundary();
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.body = imagePart(request.body, jpeg, name, boundary);
}

QByteArray RequestUploadImage::imageAndFormBody(const QByteArray &jpeg, const QString &name,
                                                const QVariantMap &params,
                                                const QString &boundary) {
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == QLatin1String(kImageSkippedKey))
            continue;
        body += "--" + b + "\r\n";
        body += kImageDisposition + it.key().toUtf8() + "\"\r\n\r\n";
        body += RequestPostData::valueText(it.value()) + "\r\n";
    }
    // The picture part is written even when no field was, so empty params give a body with just
    // the picture.
    body += "--" + b + "\r\n";
    body += kImageDisposition + name.toUtf8() + "\"; filename=\"image.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + b + "--";
    return body;
}

void RequestUploadImage::appendImageAndFormData(HttpRequest &request, const QByteArray &jpeg,
                                                const QString &name, const QVariantMap &params) {
    const QString boundary = RequestPostData::newBoundary();
    request.body = imageAndFormBody(jpeg, name, params, boundary);
    request.setHeader("Content-Type", "multipart/form-data;boundary=" + boundary.toUtf8());
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
}
