/*
 * Turns a method, a path and parameters into an operation ready to be started. buildOperation adds
 * the default parameters, buildRequest resolves the path against the base URL and places the
 * parameters in the query or the body, and operationFor wraps the result. The URL text travels
 * beside the HttpRequest in BuiltRequest, because the operation keeps that text as its urlString.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/deprecated/mapping/RequestPostData.h"
#include "NetworkModel/Classes/deprecated/mapping/URLParameters.h"
#include "NetworkModel/CommUtils.h"

#include <QCoreApplication>
#include <QUrl>

namespace {
const char *const kFullUrlPrefix = "http";

bool isMethod(const QString &method, const char *name) {
    // Letter case is ignored only for choosing where parameters go; the request itself carries the
    // method as the caller wrote it.
    return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The request for a URL text; a text that is not a valid URL leaves the request without
// one, so the exchange fails with a transport error.
HttpRequest requestFor(const QString &method, const QString &urlString) {
    HttpRequest request;
    request.method = method.toUtf8();
    const QUrl url(urlString, QUrl::StrictMode);
    // Strict parsing rejects malformed text instead of repairing it, and a relative URL is refused
    // too, which is what a path becomes when there is no base URL to join.
    if (url.isValid() && !url.isRelative())
        request.url = url;
    request.timeoutInterval = MacJsonHttpOperation::kRequestTimeout;
    request.cachePolicy = 0;
    return request;
}

QString fullUrl(const QString &path) {
    // "https" addresses match this prefix as well. The comparison is case-sensitive.
    return path.startsWith(QLatin1String(kFullUrlPrefix)) ? path
                                                          : MacJsonHttpOperation::buildPath(path);
}
} // namespace

QString MacJsonHttpOperation::buildPath(const QString &path) {
    const QString base = MacJsonHttpOperationConfig::singleton().base_url();
    // Only a null base counts as missing, which is how base_url() reports that none is configured.
    if (base.isNull())
        return path;
    if (path.startsWith(QLatin1Char('/'))) {
        const QUrl url(base);
        return url.scheme() + QLatin1String("://") + url.host(QUrl::FullyEncoded) + path;
    }
    return base + QLatin1Char('/') + path;
}

MacJsonHttpOperation::BuiltRequest MacJsonHttpOperation::buildRequest(const QString &method,
                                                                      const QString &path,
                                                                      const QVariantMap &params) {
    QString url = fullUrl(path);
    // The query must be appended before the next step, since both the URL text and the request are
    // made from this string. With a method other than GET or POST, params are not used.
    if (isMethod(method, "GET"))
        url = URLParameters::URLByAppendingParameters(url, params);
    BuiltRequest built{url, requestFor(method, url)};
    if (isMethod(method, "POST"))
        RequestPostData::appendPostData(built.request, params);
    return built;
}

MacJsonHttpOperation::BuiltRequest
MacJsonHttpOperation::buildRequest(const QString &method, const QString &path,
                                   const QVariantMap &params,
                                   const std::optional<QVariantMap> &postData) {
    const QString url = URLParameters::URLByAppendingParameters(fullUrl(path), params);
    BuiltRequest built{url, requestFor(method, url)};
    // Without postData a POST goes out with no body; a present but empty map still goes through
    // appendPostData.
    if (isMethod(method, "POST") && postData)
        RequestPostData::appendPostData(built.request, *postData);
    return built;
}

MacJsonHttpOperation::BuiltRequest
MacJsonHttpOperation::buildRequest(const QString &method, const QString &path,
                                   const QVariantMap &params,
                                   const QList<std::pair<QByteArray, QByteArray>> &headers) {
    // The explicitly typed empty optional selects the overload with postData.
    BuiltRequest built = buildRequest(method, path, params, std::optional<QVariantMap>());
    for (const auto &[name, value] : headers) {
        const QByteArray existing = built.request.header(name);
        // A header that already has a value is extended, not replaced: "a" followed by "b" becomes
        // "a,b". Repeated names in the list therefore accumulate in list order.
        built.request.setHeader(name, existing.isEmpty() ? value : existing + ',' + value);
    }
    return built;
}

QVariantMap MacJsonHttpOperation::addDefaultParams(const QVariantMap &params) {
    QVariantMap result = params;
    // Only a value the machine could not supply is left out; an empty text is sent.
    const auto put = [&result](const QString &key, const QString &value) {
        if (!value.isNull())
            result.insert(key, value);
    };
    put(DeviceKey, CocoaSystemInformation::deviceModel());
    put(OsTypeKey, OsTypeValue);
    put(AppVersionKey, QCoreApplication::applicationVersion());
    put(OsVersionKey, CocoaSystemInformation::version());
    // The ticket bypasses put, so its key is present whatever getUserTicket returns.
    result.insert(TicketKey, CommUtils::getUserTicket()); // "" when signed out
    put(MacKey, CocoaSystemInformation::uuid());
    return result;
}

std::shared_ptr<MacJsonHttpOperation> MacJsonHttpOperation::operationFor(
    QObject *delegate, const QString &method, const BuiltRequest &built,
    const std::shared_ptr<RestObjectMapping> &mapping, bool enableCache) {
    // The delegate is handed over twice: the constructor receives it for the base operation, and
    // setDelegate stores this class's own reference, which reset() clears.
    auto operation = std::make_shared<MacJsonHttpOperation>(delegate, built.request, mapping,
                                                            built.urlString, enableCache);
    operation->setDelegate(delegate);
    operation->setMethod(method);
    operation->setUrlString(built.urlString);
    return operation;
}

std::shared_ptr<MacJsonHttpOperation> MacJsonHttpOperation::buildOperation(
    QObject *delegate, const QString &method, const QString &path, const QVariantMap &params,
    const std::shared_ptr<RestObjectMapping> &mapping, bool enableCache) {
    // The defaults are added before the request is built, so for a GET they are part of the URL
    // text.
    return operationFor(delegate, method, buildRequest(method, path, addDefaultParams(params)),
                        mapping, enableCache);
}

std::shared_ptr<MacJsonHttpOperation> MacJsonHttpOperation::buildOperation(
    QObject *delegate, const QString &method, const QString &path, const QVariantMap &params,
    const std::optional<QVariantMap> &postData, const std::shared_ptr<RestObjectMapping> &mapping,
    bool enableCache) {
    return operationFor(delegate, method,
                        buildRequest(method, path, addDefaultParams(params), postData), mapping,
                        enableCache);
}
