// The API operation that the endpoint builders create: a JsonHttpOperation that also keeps
// its built request, method, mapping, a delegate reference of its own and a free tag, and the
// class-level builders that join a path to the API base URL and add the default parameters.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperation.h"

#include <QVariantMap>

#include <optional>

class MacJsonHttpOperation : public JsonHttpOperation {
public:
    using JsonHttpOperation::JsonHttpOperation;

    // A reference of this class's own: setting it does not change who receives the answer
    // (fixed at creation).
    QObject *delegate() const { return m_ownDelegate; }
    void setDelegate(QObject *delegate) { m_ownDelegate = delegate; }
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    void reset() override {
        JsonHttpOperation::reset();
        m_ownDelegate = nullptr;
    }

    // The request URL byte for byte as built (QUrl would re-encode it); the cache key.
    QString urlString() const { return m_urlString; }
    void setUrlString(const QString &url) { m_urlString = url; }

    static constexpr double kRequestTimeout = 30.0;
    static inline const QString DeviceKey = QStringLiteral("device");
    static inline const QString OsTypeKey = QStringLiteral("osType");
    static inline const QString AppVersionKey = QStringLiteral("appVersion");
    static inline const QString OsVersionKey = QStringLiteral("osVersion");
    static inline const QString TicketKey = QStringLiteral("ticket");
    static inline const QString MacKey = QStringLiteral("mac");
    static inline const QString OsTypeValue = QStringLiteral("MacOSX");

    // A request as built, with its URL text.
    struct BuiltRequest {
        QString urlString;
        HttpRequest request;
    };

    // A relative path joined to the base URL (a path starting with "/" replaces the base's
    // path and drops its port); the path unchanged without a base URL.
    static QString buildPath(const QString &path);
    // GET: the parameters go into the query; POST: into a multipart body. A path beginning
    // with "http" is a full URL already.
    static BuiltRequest buildRequest(const QString &method, const QString &path,
                                     const QVariantMap &params);
    // The parameters always go into the query; a POST with body parameters sends them as
    // the multipart body.
    static BuiltRequest buildRequest(const QString &method, const QString &path,
                                     const QVariantMap &params,
                                     const std::optional<QVariantMap> &postData);
    // As the first form (no body), then every header pair added to the request.
    static BuiltRequest buildRequest(const QString &method, const QString &path,
                                     const QVariantMap &params,
                                     const QList<std::pair<QByteArray, QByteArray>> &headers);

    // An operation, not started, for `path` with the default parameters added; its cache
    // key is the full URL text (defaults and ticket included).
    static std::shared_ptr<MacJsonHttpOperation>
    buildOperation(QObject *delegate, const QString &method, const QString &path,
                   const QVariantMap &params, const std::shared_ptr<RestObjectMapping> &mapping,
                   bool enableCache = true);
    static std::shared_ptr<MacJsonHttpOperation>
    buildOperation(QObject *delegate, const QString &method, const QString &path,
                   const QVariantMap &params, const std::optional<QVariantMap> &postData,
                   const std::shared_ptr<RestObjectMapping> &mapping, bool enableCache);

    // A copy of `params` with the defaults ("device", "osType", "appVersion", "osVersion",
    // "ticket", "mac") set over the caller's values; a default without a value (a null
    // text) is left out, an empty text is sent.
    static QVariantMap addDefaultParams(const QVariantMap &params);

    // An operation for a built request, with its own properties set.
    static std::shared_ptr<MacJsonHttpOperation>
    operationFor(QObject *delegate, const QString &method, const BuiltRequest &built,
                 const std::shared_ptr<RestObjectMapping> &mapping, bool enableCache);

private:
    QPointer<QObject> m_ownDelegate;
    QString m_tag;
    QString m_urlString;
};
