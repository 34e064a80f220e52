// What a finished HTTP request brings back: the status, headers and body that arrived
// (when any did) and the transport error, if it failed.
#pragma once

#include "platform/HttpError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

struct HttpResponse {
    QUrl url;
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    HttpError error;

    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    bool isSuccessStatus() const { return statusCode >= 200 && statusCode <= 299; }
};
