// What the fake service answers to one request, including scripted misbehaviour:
// a delay, a hang, a connection cut or reset after N body bytes, a stall, a throttle, and byte
// ranges over a buffer or a file. Builders chain: FakeResponse::json(x).delayed(200).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct FakeResponse {
    enum class Cut {
        None,
        Close, // close the connection after `cutAfter` body bytes (0 = right after the headers)
        Stall, // stop sending after `cutAfter` body bytes and keep the connection open
        Reset, // reset the connection (RST, SO_LINGER 0) after `cutAfter` body bytes
    };

    int status = 200;
    QByteArray reason; // empty: the usual phrase for the status
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString filePath;                  // when set, the body is read from this file instead
    bool ranges = false;               // honour "Range: bytes=..." (206/416) and send Accept-Ranges
    bool refuseRangeAfterDrop = false; // once a response to this path was cut or
                                       // abandoned, Range requests get `refusedRangeStatus`
    int refusedRangeStatus = 403;
    int delayMs = 0;    // before anything is sent
    bool hang = false;  // never answer (until the service stops)
    bool reset = false; // reset the connection as the request arrives, before any answer
    Cut cut = Cut::None;
    qint64 cutAfter = 0;
    qint64 bytesPerSecond = 0;    // 0: as fast as the socket takes it
    bool closeConnection = false; // "Connection: close" and close after the answer
    bool noLength = false;        // no Content-Length: the closed connection ends the body
    qint64 padTo = 0;             // > 0: the body goes on with `padByte` up to this many
                                  // bytes; < 0: without end
    char padByte = ' ';

    static FakeResponse withStatus(int status, const QByteArray &body = {});
    static FakeResponse json(const QByteArray &json, int status = 200);
    static FakeResponse text(const QByteArray &text, int status = 200);
    // A byte buffer or a file served with Range support.
    static FakeResponse bytes(const QByteArray &data,
                              const QByteArray &contentType = "application/octet-stream");
    static FakeResponse file(const QString &path, const QByteArray &contentType = {});
    static FakeResponse notFound();
    static FakeResponse hanging();
    static FakeResponse resetting();

    FakeResponse &header(const QByteArray &name, const QByteArray &value);
    FakeResponse &delayed(int ms);
    FakeResponse &closeAfterHeaders();
    FakeResponse &truncateAfter(qint64 bodyBytes);
    FakeResponse &stallAfter(qint64 bodyBytes);
    FakeResponse &resetAfter(qint64 bodyBytes);
    FakeResponse &throttle(qint64 bytesPerSecond);
    FakeResponse &refusingRangeAfterDrop(int status = 403);
    FakeResponse &closing();
    // Sends no Content-Length and closes the connection after the body.
    FakeResponse &withoutLength();
    // The body, then `fill` up to `totalBytes` (announced in Content-Length).
    FakeResponse &paddedTo(qint64 totalBytes, char fill = ' ');
    // The body, then `fill` for ever, with no Content-Length: an answer that never ends.
    FakeResponse &endless(char fill = ' ');

    // Header value set on this response (case-insensitive), null when absent.
    QByteArray headerValue(const QByteArray &name) const;

    // ---- Hostile answers of the HTTP road: compression and heads ----
    // Header lines without end after the status line: the head never ends.
    bool headWithoutEnd = false;
    // The body as it stands, sent gzip-compressed ("Content-Encoding: gzip").
    FakeResponse &gzipped();
    // A gzip body of a few KB that unpacks to `inflatedBytes` of spaces, served as `type`.
    static FakeResponse gzipBomb(qint64 inflatedBytes,
                                 const QByteArray &type = "application/json; charset=utf-8");
    FakeResponse &endlessHead();
    // ---- end of the HTTP road's hostile answers ----

    // ---- HTTP/1.1 as servers write it ----
    // `answer` sent byte for byte as the whole answer, head and body, as it stands (throttled
    // or cut as the builders say); the connection then waits for the next request unless
    // `closing()` closes it.
    static FakeResponse raw(const QByteArray &answer);
    bool isRaw = false;
    // On a connection that answered an earlier request, the request is read and the
    // connection closed after `farewell` (nothing, or a 408 some servers send): a server whose
    // keep-alive time-out ran out just as the request arrived. On a new connection the answer
    // goes out as usual.
    FakeResponse &closingKeptConnection(const QByteArray &farewell = {});
    bool closeKeptConnection = false;
    QByteArray keptConnectionFarewell;
    // ---- end of HTTP/1.1 as servers write it ----
};
