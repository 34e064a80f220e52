// The multipart form body of the API's POST requests.
#pragma once

#include "platform/HttpRequest.h"

#include <QString>
#include <QVariantMap>

class RequestPostData {
public:
    // Writes every pair but "pic" as a form part (values unescaped, numbers in decimal)
    // with a new "Boundary-<UUID>" boundary, and sets "Content-Type" and "Content-Length".
    static void appendPostData(HttpRequest &request, const QVariantMap &params);
    // The body for a given boundary.
    static QByteArray postBody(const QVariantMap &params, const QString &boundary);
    // "Boundary-" and a new upper-case UUID.
    static QString newBoundary();
    // The text form of a form value: a text as it is, a number in decimal.
    static QByteArray valueText(const QVariant &value);
};
