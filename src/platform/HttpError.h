// An HTTP failure as the callers see it: the platform's error codes for transport failures
// (cancelled, timed out, host not found, ...), a domain and a readable text.
#pragma once

#include <QString>

struct HttpError {
    static constexpr const char *kUrlErrorDomain = "NSURLErrorDomain";

    static constexpr int kUnknown = -1;
    static constexpr int kCancelled = -999;
    static constexpr int kBadURL = -1000;
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kCannotConnectToHost = -1004;
    static constexpr int kNetworkConnectionLost = -1005;
    static constexpr int kHTTPTooManyRedirects = -1007;
    static constexpr int kNotConnectedToInternet = -1009;
    static constexpr int kBadServerResponse = -1011;
    // The answer is larger than its road takes (HttpRequest::maxBodyBytes).
    static constexpr int kDataLengthExceedsMaximum = -1103;
    static constexpr int kSecureConnectionFailed = -1200;

    int code = 0;
    QString domain;
    QString text;
    // The HTTP status that caused an unacceptable-status error, else 0.
    int statusCode = 0;

    bool isError() const { return !domain.isEmpty(); }
    explicit operator bool() const { return isError(); }

    static HttpError urlError(int code, const QString &text) {
        return {code, QString::fromLatin1(kUrlErrorDomain), text, 0};
    }
};
