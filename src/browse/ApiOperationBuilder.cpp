/*
 * Assembles one HTTP operation from a path and a parameter map. The device values are merged into
 * a copy of the parameters, the copy becomes a sorted query, and the resulting URL serves both as
 * the request address and as the cache key.
 */
#include "browse/ApiOperationBuilder.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "NetworkModel/NetworkConfig.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace {

QString encodeValue(const QString &value) {
    // Encoding the UTF-8 bytes keeps separators inside a value from splitting the query: "a b&c"
    // becomes "a%20b%26c".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

QString queryOf(const QVariantMap &params) {
    QStringList keys = params.keys();
    // The map's own order is case-sensitive and would put "B" before "a"; here "a" comes first.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList pairs;
    for (const QString &key : keys) {
        const QVariant value = params.value(key);
        // Only strings are sent. A number left as an integer is dropped silently, so convert it to
        // text first.
        if (value.typeId() != QMetaType::QString)
            continue;
        pairs << key + QLatin1Char('=') + encodeValue(value.toString());
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace

std::shared_ptr<MacJsonHttpOperation> ApiOperationBuilder::buildOperation(
    QObject *delegate, const QString &method, const QString &path, const QVariantMap &params,
    const std::shared_ptr<RestObjectMapping> &mapping, bool enableCache) {
    QVariantMap all = params;
    const auto addDefault = [&all](const char *key, const QString &value) {
        // A null value adds no key at all.
        if (!value.isNull())
            all.insert(QString::fromLatin1(key), value);
    };
    addDefault("device", CocoaSystemInformation::deviceModel());
    addDefault("osType", QStringLiteral("MacOSX"));
    addDefault("appVersion", QCoreApplication::applicationVersion());
    addDefault("osVersion", CocoaSystemInformation::version());
    addDefault("ticket", QStringLiteral(""));
    addDefault("mac", CocoaSystemInformation::uuid());

    QString base =
        NetworkConfig::sharedConfig() ? NetworkConfig::sharedConfig()->activeBaseUrl() : QString();
    // A path that is already a full address bypasses the base URL.
    QString urlText =
        path.startsWith(QLatin1String("http")) ? path : base + QLatin1Char('/') + path;
    const QString query = queryOf(all);
    // A path may bring its own query: "list?type=2" is continued with "&", a plain "list" with
    // "?".
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 && !query.isEmpty())
        urlText +=
            (urlText.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;

    HttpRequest request;
    request.method = method.toLatin1();
    request.url = QUrl(urlText);
    request.timeoutInterval = kTimeoutSeconds;
    auto operation = std::make_shared<MacJsonHttpOperation>(
        delegate, request, mapping, request.url.toString(QUrl::FullyEncoded), enableCache);
    operation->setDelegate(delegate);
    operation->setMethod(method);
    return operation;
}
