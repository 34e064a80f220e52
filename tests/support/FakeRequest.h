// One request as the fake service received it: the raw request line byte for byte,
// the parsed pieces, the body and, for form uploads, the multipart fields.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

struct FakeMultipartField {
    QByteArray name;
    QByteArray fileName; // empty unless the part carried filename="..."
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray data;
};

struct FakeRequest {
    QByteArray requestLine; // exactly as received, without the CRLF
    QByteArray method;
    QByteArray target;  // raw request target, e.g. "/a%20b?x=1"
    QString path;       // percent-decoded path of the target, used for routing
    QByteArray rawPath; // path of the target as received
    QByteArray query;   // raw query string after '?', without it
    QByteArray version; // e.g. "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
    QByteArray body;                              // de-chunked when sent chunked
    QList<FakeMultipartField> multipart;
    int connection = 0;    // serial number of the TCP connection it came on
    qint64 receivedMs = 0; // milliseconds since the service started

    // First header of that name (case-insensitive); null when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Query items decoded ('+' as space), in order.
    QList<QPair<QString, QString>> queryItems() const;
    QString queryItem(const QString &key) const;
    // The query items a client call chose, without the parameters every API request of
    // the client carries ("device", "osType", "appVersion", "osVersion", "ticket", "mac").
    QMap<QString, QString> ownQueryItems() const;
    // The body read as application/x-www-form-urlencoded.
    QList<QPair<QString, QString>> formItems() const;
    // First multipart field of that name; nullptr when absent.
    const FakeMultipartField *field(const QByteArray &name) const;

    // Parses a multipart/form-data body for the given Content-Type value; empty when
    // the type is not multipart or has no boundary.
    static QList<FakeMultipartField> parseMultipart(const QByteArray &contentType,
                                                    const QByteArray &body);
    // Decodes "a=1&b=x+y%20z" into pairs.
    static QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray &text);
};
