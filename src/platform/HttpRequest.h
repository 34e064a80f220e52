// One HTTP request for HttpClient: method, URL, headers, body, idle time-out, overall
// deadline, the most body bytes it may bring and the platform's cache policy code.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

struct HttpRequest {
    // Seconds without any traffic before a request fails with "timed out", when the
    // request names no time-out of its own.
    static constexpr double kDefaultTimeoutInterval = 60.0;
    // What a request that names no bounds of its own may take: 8 MiB of body and 120 s from
    // its start to its last byte. An answer that never ends would otherwise hold the client
    // for ever, each chunk restarting the idle time-out, and fill its memory.
    static constexpr qint64 kDefaultMaxBodyBytes = 8 * 1024 * 1024;
    static constexpr double kDefaultDeadline = 120.0;

    // The connections a request may take: each budget has its own, at most six to a server,
    // so that a road whose answers trickle (six slow pictures) never holds the API's requests
    // back.
    enum class Budget { Shared, Api };

    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Idle time-out in seconds; 0 or less means kDefaultTimeoutInterval.
    double timeoutInterval = 0;
    // Seconds from the start to the end of the answer, whatever the traffic; past it the
    // request fails with "timed out". 0 or less: no deadline (a download streamed to disk).
    double deadline = kDefaultDeadline;
    // Body bytes (as decoded) beyond which the request fails with "data length exceeds
    // maximum"; an answer that announces more fails as its headers arrive. 0 or less: none.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    // The platform's URL cache policy code; 1 and 4 bypass any local cache.
    quint32 cachePolicy = 0;
    // false: the body is not collected, it only goes out through dataReceived (downloads).
    bool collectBody = true;
    // false: an answer whose status is not 2xx (redirects followed) ends at its head, for
    // roads that judge an error by its status alone (downloads, uploads, probes). The request
    // finishes with that status and headers and no body, without the body being read or
    // checked against the cap, and the connection the body was coming on is dropped.
    bool readErrorBody = true;
    Budget budget = Budget::Shared;

    double effectiveTimeout() const {
        return timeoutInterval > 0 ? timeoutInterval : kDefaultTimeoutInterval;
    }

    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // Replaces every earlier value of the header.
    void setHeader(const QByteArray &name, const QByteArray &value) {
        headers.removeIf(
            [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        headers.append({name, value});
    }
};
