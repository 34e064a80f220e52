#include "FakeResponse.h"

#include <QMimeDatabase>

FakeResponse FakeResponse::withStatus(int status, const QByteArray &body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

FakeResponse FakeResponse::json(const QByteArray &json, int status) {
    FakeResponse r = withStatus(status, json);
    r.header("Content-Type", "application/json; charset=utf-8");
    return r;
}

FakeResponse FakeResponse::text(const QByteArray &text, int status) {
    FakeResponse r = withStatus(status, text);
    r.header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

FakeResponse FakeResponse::bytes(const QByteArray &data, const QByteArray &contentType) {
    FakeResponse r = withStatus(200, data);
    r.ranges = true;
    if (!contentType.isEmpty())
        r.header("Content-Type", contentType);
    return r;
}

FakeResponse FakeResponse::file(const QString &path, const QByteArray &contentType) {
    FakeResponse r;
    r.filePath = path;
    r.ranges = true;
    QByteArray type = contentType;
    if (type.isEmpty())
        type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    r.header("Content-Type", type);
    return r;
}

FakeResponse FakeResponse::notFound() {
    return text("Not Found", 404);
}

FakeResponse FakeResponse::hanging() {
    FakeResponse r;
    r.hang = true;
    return r;
}

FakeResponse FakeResponse::resetting() {
    FakeResponse r;
    r.reset = true;
    return r;
}

FakeResponse &FakeResponse::header(const QByteArray &name, const QByteArray &value) {
    headers.append({name, value});
    return *this;
}

FakeResponse &FakeResponse::delayed(int ms) {
    delayMs = ms;
    return *this;
}

FakeResponse &FakeResponse::closeAfterHeaders() {
    return truncateAfter(0);
}

FakeResponse &FakeResponse::truncateAfter(qint64 bodyBytes) {
    cut = Cut::Close;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::stallAfter(qint64 bodyBytes) {
    cut = Cut::Stall;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::resetAfter(qint64 bodyBytes) {
    cut = Cut::Reset;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::throttle(qint64 bps) {
    bytesPerSecond = bps;
    return *this;
}

FakeResponse &FakeResponse::refusingRangeAfterDrop(int status) {
    refuseRangeAfterDrop = true;
    refusedRangeStatus = status;
    return *this;
}

FakeResponse &FakeResponse::closing() {
    closeConnection = true;
    return *this;
}

FakeResponse &FakeResponse::withoutLength() {
    noLength = true;
    closeConnection = true;
    return *this;
}

FakeResponse &FakeResponse::paddedTo(qint64 totalBytes, char fill) {
    padTo = totalBytes;
    padByte = fill;
    return *this;
}

FakeResponse &FakeResponse::endless(char fill) {
    padTo = -1;
    padByte = fill;
    noLength = true;
    return *this;
}

QByteArray FakeResponse::headerValue(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}
