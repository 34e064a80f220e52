// One HTTP request for HttpClient: method, URL, headers, body, idle time-out and the
// platform's cache policy code.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

struct HttpRequest {
    // Seconds without any traffic before a request fails with "timed out", when the
    // request names no time-out of its own.
    static constexpr double kDefaultTimeoutInterval = 60.0;

    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Idle time-out in seconds; 0 or less means kDefaultTimeoutInterval.
    double timeoutInterval = 0;
    // The platform's URL cache policy code; 1 and 4 bypass any local cache.
    quint32 cachePolicy = 0;
    // false: the body is not collected, it only goes out through dataReceived (downloads).
    bool collectBody = true;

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
