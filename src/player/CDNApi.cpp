/*
 * Sends blocking requests through CDNDispatchQueue and turns what comes back into a dispatch
 * answer, a failure record or a yes or no. Both getCDNDic and getUrl go through dispatch(), which
 * checks the response step by step and stops at the first thing wrong; they differ in the time-out
 * and in how much of the answer they return. The URL probe and the network sniffer build their own
 * requests and judge the response more loosely. The time-out and the sniffer settings are shared
 * by the whole process, the first as an atomic and the second under a mutex.
 */
#include "player/CDNApi.h"

#include "player/CDNDispatchQueue.h"

#include "BaseKit/utils/Encoding.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMutex>
#include <QUrl>

#include <atomic>

namespace {
// Failure codes are put together from these parts: transport error 7 gives "02.100002.7", and HTTP
// status 404 gives "02.900404".
constexpr char kFailurePrefix[] = "02.";
constexpr char kTransportCode[] = "100002";
constexpr char kNotJsonCode[] = "100001";
constexpr char kNoDataCode[] = "100003";
constexpr char kHttpStatusCode[] = "900";
constexpr char kUnreachableDetail[] = "Network is unreachable";
constexpr char kHttpStatusDetail[] = "HTTP status error";
constexpr char kNoDataDetail[] = "data is null";
constexpr char kJsonDetail[] = "json parsing error";
constexpr char kStatusDetail[] = "Status is not OK";
constexpr char kStatusOK[] = "OK";

constexpr quint32 kReloadIgnoringCache = 1;
constexpr double kMinTimeout = 5.0;
constexpr double kMaxTimeout = 60.0;
constexpr double kProbeTimeout = 10.0;
constexpr double kSnifferTimeout = 2.0;
constexpr char kRangeHeader[] = "Range";
constexpr char kProbeRange[] = "bytes=0-10";
constexpr char kSwitcherKey[] = "switcher";
constexpr char kSnifferUrlKey[] = "url";
constexpr char kKeywordKey[] = "keyword";

// The scheme part of a plain http URL ("http://").
constexpr int kHttpSchemeLength = 7;
constexpr int kShortestCDNUrl = 9;

// Atomic, so a thread can read it for a request while another saves a new value.
std::atomic<double> gTimeout{CDNApi::kDefaultTimeout};

QMutex gSnifferMutex;
QVariantMap gSniffer;

// Expects text that is already percent-encoded, as strict parsing does not repair it. The deadline
// is twice the time-out: 30 s gives 60 s.
HttpRequest dispatchRequest(const QByteArray &escapedUrl, double timeout) {
    HttpRequest request;
    request.url = QUrl::fromEncoded(escapedUrl, QUrl::StrictMode);
    request.cachePolicy = kReloadIgnoringCache;
    request.timeoutInterval = timeout;
    request.deadline = 2 * timeout;
    request.maxBodyBytes = CDNApi::kMaxAnswerBytes;
    return request;
}

QJsonObject failure(const QString &code, const QByteArray &escapedUrl, const char *detail) {
    return {
        {QString::fromLatin1(CDNApi::kErrorCodeKey), QString::fromLatin1(kFailurePrefix) + code},
        {QString::fromLatin1(CDNApi::kUrlKey), QString::fromUtf8(escapedUrl)},
        {QString::fromLatin1(CDNApi::kErrorDetailKey), QString::fromLatin1(detail)}};
}

// One dispatch request; its outcome is judged in a fixed order: transport, HTTP status,
// body, JSON and its "info", then "status".
QJsonObject dispatch(const QString &url, double timeout) {
    const QByteArray escaped = Encoding::escapedURLString(url);
    HttpRequest request = dispatchRequest(escaped, timeout);
    request.readErrorBody = false; // a status other than 200 fails whatever its body
    const HttpResponse response = CDNDispatchQueue::send(request);
    if (response.error)
        return failure(QString::fromLatin1(kTransportCode) + '.' +
                           QString::number(response.error.code),
                       escaped, kUnreachableDetail);
    // No error was reported but no HTTP status came either: the same transport code, without a
    // detail number after it.
    if (response.statusCode == 0)
        return failure(QString::fromLatin1(kTransportCode), escaped, kUnreachableDetail);
    if (response.statusCode != 200)
        return failure(QString::fromLatin1(kHttpStatusCode) + QString::number(response.statusCode),
                       escaped, kHttpStatusDetail);
    if (response.body.isEmpty())
        return failure(QString::fromLatin1(kNoDataCode), escaped, kNoDataDetail);
    // A document that is no object, or did not parse, gives an empty object here, so looking up
    // "info" is harmless before the check below.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject answer = document.object();
    const QJsonValue info = answer.value(QString::fromLatin1(CDNApi::kInfoKey));
    if (!document.isObject() || !info.isString() || info.toString().isEmpty())
        return failure(QString::fromLatin1(kNotJsonCode), escaped, kJsonDetail);
    // A missing or null status passes, since "info" is already known to be there; "ok" in any
    // letter case passes too.
    const QJsonValue status = answer.value(QString::fromLatin1(CDNApi::kStatusKey));
    // A status that is not a text cannot say OK.
    if (!status.isUndefined() && !status.isNull() &&
        (!status.isString() || status.toString().toUpper() != QLatin1String(kStatusOK)))
        return failure(QString::fromLatin1(kNoDataCode), escaped, kStatusDetail);
    return answer;
}
} // namespace

// Only a null text gives nothing; an empty but non-null one is still dispatched.
std::optional<QJsonObject> CDNApi::getCDNDic(const QString &url, const QString &, const QString &,
                                             bool) {
    if (url.isNull())
        return std::nullopt;
    return dispatch(url, cdnTimeout());
}

bool CDNApi::isFailure(const QJsonObject &dic) {
    return dic.contains(QString::fromLatin1(kErrorCodeKey));
}

// Cuts off the first 7 characters and keeps what stands before the next slash. An https text still
// has a slash in front after the cut, so its first section is empty.
QString CDNApi::getCDNIP(const QString &url) {
    if (url.size() < kShortestCDNUrl)
        return QString();
    return url.mid(kHttpSchemeLength).section(QLatin1Char('/'), 0, 0);
}

// Both limits are included: 5 is kept, 4.9 gives 30. A NaN fails the comparisons and gives 30 as
// well.
void CDNApi::saveCDNTimeout(double seconds) {
    gTimeout = (seconds >= kMinTimeout && seconds <= kMaxTimeout) ? seconds : kDefaultTimeout;
}

double CDNApi::cdnTimeout() {
    return gTimeout;
}

QString CDNApi::getUrl(const QString &url) {
    return getUrl(url, QString(), QString(), false);
}

// Does not follow saveCDNTimeout. Failures give an empty text that is not null, and a success is
// never empty because dispatch() rejects an empty "info".
QString CDNApi::getUrl(const QString &url, const QString &, const QString &, bool) {
    if (url.isNull())
        return QString::fromLatin1("");
    const QJsonObject dic = dispatch(url, kDefaultTimeout);
    if (isFailure(dic))
        return QString::fromLatin1("");
    return dic.value(QString::fromLatin1(kInfoKey)).toString();
}

bool CDNApi::isValidUrl(const QString &url) {
    HttpRequest request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.cachePolicy = kReloadIgnoringCache;
    request.timeoutInterval = kProbeTimeout;
    request.deadline = 2 * kProbeTimeout;
    request.maxBodyBytes = kMaxAnswerBytes;
    // The range includes both ends, so it asks for eleven bytes.
    request.setHeader(kRangeHeader, kProbeRange);
    request.readErrorBody = false;
    const HttpResponse response = CDNDispatchQueue::send(request);
    // The probe asks for the status alone: a server that ignores the range and sends the
    // whole stream has answered all the same.
    const bool answered =
        !response.error || response.error.code == HttpError::kDataLengthExceedsMaximum;
    // Statuses such as 403 or 500 still count as valid; the status must be above 0 because a
    // response may carry none.
    return answered && response.statusCode > 0 && response.statusCode != 404;
}

void CDNApi::setNetSnifferDic(const QVariantMap &settings) {
    QMutexLocker lock(&gSnifferMutex);
    gSniffer = settings;
}

bool CDNApi::isNetConnect() {
    QVariantMap settings;
    {
        // Copied so that the lock is not held during the request, which would block
        // setNetSnifferDic until the page is in.
        QMutexLocker lock(&gSnifferMutex);
        settings = gSniffer;
    }
    const QString url = settings.value(QString::fromLatin1(kSnifferUrlKey)).toString();
    const QString keyword = settings.value(QString::fromLatin1(kKeywordKey)).toString();
    if (!settings.value(QString::fromLatin1(kSwitcherKey)).toBool() || url.isEmpty() ||
        keyword.isEmpty())
        return true;
    HttpRequest request = dispatchRequest(Encoding::escapedURLString(url), kSnifferTimeout);
    request.maxBodyBytes = kMaxSnifferPageBytes;
    const HttpResponse response = CDNDispatchQueue::send(request);
    // The status is not looked at. The keyword is not empty here, so an empty body gives false.
    return QString::fromUtf8(response.body).contains(keyword);
}
