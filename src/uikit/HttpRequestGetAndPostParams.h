// Fills an HttpRequest with a GET query, a form-encoded POST body or a multipart POST
// body. Keys are taken in the map's order; a value that is not text is skipped.
#pragma once

#include "platform/HttpRequest.h"
#include "uikit/OTHTTPRequestUploadFile.h"

#include <QList>
#include <QStringConverter>
#include <QVariantMap>

class HttpRequestGetAndPostParams {
public:
    static constexpr const char *kBoundaryPrefix = "0xKhTmLbOuNdArY-";
    static constexpr const char *kFormContentType =
        "application/x-www-form-urlencoded; charset=utf-8";

    // Replaces any query of the URL by "?" and the pairs.
    static void setUpGetParams(HttpRequest &request, const QVariantMap &params);
    static void setUpPostParams(HttpRequest &request, const QVariantMap &params);
    static void setUpMultiPartFormDataRequestWithPostParams(
        HttpRequest &request, const QVariantMap &params,
        const QList<OTHTTPRequestUploadFile> &filesArray,
        QStringConverter::Encoding encoding = QStringConverter::Utf8);

    // "k=v&k2=v2", both sides URL-encoded.
    static QString pairs(const QVariantMap &params);
};
