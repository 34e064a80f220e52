/*
 * Turns a request descriptor into a bounded HTTP request, and a finished response into a model, a
 * block call or nothing. A model given by processResponseObject goes on to updateCache, whose
 * result says whether that answer still has to be delivered. Storing and looking up share one key
 * built from method, resolved URL and parameters, so the same three values must be passed to both
 * sides or the entry is not found. The network model pointer may be null: configuration then
 * counts as absent and logging falls back to a shared channel.
 */
#include "NetworkModel/Classes/json/JsonOperationManager.h"

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/Classes/json/JsonHttpOperation.h"
#include "NetworkModel/NetworkConfig.h"
#include "NetworkModel/NetworkModel.h"
#include "NetworkModel/ZELKCacheModelProtocol.h"
#include "NetworkModel/ZELKRequestOperation.h"
#include "platform/LogFacility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocumentFragment>

namespace {
// %1 is the reason and %2 the status code: 503 gives "Request failed: server error (503)".
constexpr char kStatusFailedFormat[] = "Request failed: %1 (%2)";
}

JsonOperationManager::JsonOperationManager(const QUrl &baseUrl) : m_baseUrl(baseUrl) {}

// Null both without a model and when the model's configuration is of another type, so callers test
// the result before use.
std::shared_ptr<NetworkConfig> JsonOperationManager::networkConfig() const {
    return m_model ? std::dynamic_pointer_cast<NetworkConfig>(m_model->config()) : nullptr;
}

LogChannel &JsonOperationManager::log() const {
    return m_model ? m_model->log()
                   : LogFacility::channel(QString::fromLatin1(NetworkModel::kLogChannel));
}

QUrl JsonOperationManager::resolve(const QString &urlString) const {
    const QUrl url(urlString);
    // With an unusable base a relative text comes back still relative.
    if (!url.isRelative() || !m_baseUrl.isValid() || m_baseUrl.isEmpty())
        return url;
    // Like the platform: a base without a trailing slash keeps its last path segment.
    QUrl base = m_baseUrl;
    // Without the slash, resolving would replace the last segment: base path "/api/v1" with
    // "items" would give "/api/items" instead of "/api/v1/items". A text that itself starts with a
    // slash still replaces the whole path.
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base.resolved(url);
}

// 404 has its own reason and 500 upwards counts as a server error; the rest, such as 302 or 403,
// share the general wording.
HttpError JsonOperationManager::unacceptableStatusError(int statusCode) {
    const QString reason = statusCode == 404   ? QStringLiteral("not found")
                           : statusCode >= 500 ? QStringLiteral("server error")
                                               : QStringLiteral("unacceptable status");
    HttpError e =
        HttpError::urlError(HttpError::kBadServerResponse,
                            QString::fromLatin1(kStatusFailedFormat).arg(reason).arg(statusCode));
    e.statusCode = statusCode;
    return e;
}

// The transport error is looked at first: an answer that broke off after a 200 status is still a
// failure, and its own error is kept rather than a status error.
HttpError JsonOperationManager::failureOf(const HttpResponse &response) {
    if (response.error.isError())
        return response.error;
    if (!isAcceptableStatus(response.statusCode))
        return unacceptableStatusError(response.statusCode);
    return {};
}

// ---- The module's request road ---------------------------------------------------------

namespace {

constexpr char kRequestKeyFormat[] = "Method:%1 Url:%2 Argument:%3";
constexpr char kProcessName[] =
    "-[JsonOperationManager "
    "processResponseObject:reponseObject:classType:responseType:success:failure:]";
constexpr char kFetchName[] =
    "-[JsonOperationManager fetchLocalCache:URLString:parameters:classType:]";
constexpr char kUpdateName[] =
    "-[JsonOperationManager updateCache:URLString:parameters:enableCache:processedObject:]";
constexpr char kProcessLine[] =
    "%1 processResponseObject url = %2, statusCode = %3, responseObject = %4";
constexpr char kMappingFailedLine[] = "%1 processResponseObject json mapping failed = %2";
constexpr char kMappingFailedDomain[] = "zelk.json.mapping";
constexpr int kMappingFailedCode = 1;

// A variant that holds something else yields a null pointer, and so does a model without the cache
// interface; callers can pass any object and only test the result.
std::shared_ptr<ZELKCacheModelProtocol> cacheModelOf(const QVariant &object) {
    return std::dynamic_pointer_cast<ZELKCacheModelProtocol>(object.value<ArchivablePtr>());
}

} // namespace

// Defaults are inserted last and replace the descriptor's value under the same name: {"a":1} with
// default {"a":2} sends 2.
QVariantMap JsonOperationManager::parametersOf(const ZELKRequestOperation &operation,
                                               const QVariantMap &defaults) {
    QVariantMap parameters = operation.requestParams;
    if (operation.useDefaultParams)
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            parameters.insert(it.key(), it.value());
    return parameters;
}

HttpRequest JsonOperationManager::buildRequest(const ZELKRequestOperation &op,
                                               const QVariantMap &defaults) const {
    HttpRequest request =
        op.customURLRequest ? *op.customURLRequest : describedRequest(op, defaults);
    // Set after either way of building the request, so that a custom request's own limits are
    // replaced too.
    request.maxBodyBytes = kMaxAnswerBytes;
    request.deadline = kAnswerDeadline;
    request.budget = HttpRequest::Budget::Api; // never behind pictures that trickle
    return request;
}

// The order of steps decides who wins: the serializer's output comes first, then the descriptor's
// body and headers, then the configuration's time-out and last the descriptor's own.
HttpRequest JsonOperationManager::describedRequest(const ZELKRequestOperation &op,
                                                   const QVariantMap &defaults) const {
    const QVariantMap parameters = parametersOf(op, defaults);
    // Type 1 takes a fresh JSON encoder and ignores the one set on the manager; other values use
    // the manager's.
    const RequestSerializer serializer = op.requestSerializeType == 1
                                             ? RequestSerializer(RequestSerializer::Kind::Json)
                                             : m_serializer;
    const QUrl url = resolve(op.URLString);
    HttpRequest request =
        op.constructingBodyWithBlock
            ? serializer.multipartRequest(op.method, url, parameters, op.constructingBodyWithBlock)
            : serializer.request(op.method, url, parameters);
    // Only the body is exchanged; headers the serializer has set are left alone at this point.
    if (op.customHttpBody)
        request.body = *op.customHttpBody;
    // Null and empty differ here: a null value is skipped, while an empty one is still set as a
    // header.
    for (const auto &[name, value] : op.customRequestHeaders)
        if (!value.isNull())
            request.setHeader(name, value);
    if (const auto config = networkConfig()) {
        if (config->requestTiemout() > 0)
            request.timeoutInterval = config->requestTiemout();
        request.cachePolicy = config->cachePolicy();
    }
    request.cachePolicy = op.cachePolicy;
    // Zero or less means "not given" and keeps the earlier value: 30 from the configuration and 10
    // here give 10, while 30 and 0 give 30.
    if (op.timeoutInterval > 0)
        request.timeoutInterval = op.timeoutInterval;
    return request;
}

// The URL is resolved first, so a relative text and its absolute form share one entry. The map is
// sorted by name, so {"b":2,"a":1} and {"a":1,"b":2} both end in Argument:{"a":1,"b":2}. Another
// format would leave entries stored under the present one unreachable.
QString JsonOperationManager::makeRequestKey(const QByteArray &method, const QString &urlString,
                                             const QVariantMap &parameters) const {
    const QString arguments =
        parameters.isEmpty()
            ? QString()
            : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(parameters))
                                    .toJson(QJsonDocument::Compact));
    // All three texts go in with one call: chained calls would take a "%2F" in the URL for a
    // placeholder.
    return QString::fromLatin1(kRequestKeyFormat)
        .arg(QString::fromLatin1(method), resolve(urlString).toString(QUrl::FullyEncoded),
             arguments);
}

// The stored value comes back without a check of its class; fetchLocalCache adds that check.
QVariant JsonOperationManager::checkCache(const QByteArray &method, const QString &urlString,
                                          const QVariantMap &parameters) const {
    return JsonDataCache::singleton().loadFromDiskWithKey(
        makeRequestKey(method, urlString, parameters));
}

bool JsonOperationManager::existCacheForKey(const QString &key) {
    const QVariant cached = JsonDataCache::singleton().loadFromDiskWithKey(key);
    return cached.isValid() && !cached.isNull();
}

QVariant JsonOperationManager::fetchLocalCache(const QByteArray &method, const QString &urlString,
                                               const QVariantMap &parameters,
                                               const ModelClass *classType) const {
    Q_UNUSED(kFetchName);
    if (!classType)
        return {};
    const QVariant cached = checkCache(method, urlString, parameters);
    const auto model =
        std::dynamic_pointer_cast<DynamicCodingJsonData>(cached.value<ArchivablePtr>());
    // An entry of another class counts as a miss, so the caller can rely on the type it asked for;
    // a subclass of it passes.
    if (!model || !model->modelClass().inherits(*classType))
        return {};
    // The flag is set through the pointer the variant shares, so the returned value shows it.
    if (auto cacheModel = cacheModelOf(cached))
        cacheModel->setIsFromCache(true);
    return cached;
}

QJsonValue JsonOperationManager::parseResponseData(const QByteArray &data, qint32 responseType,
                                                   bool *ok) {
    *ok = false;
    // Success is reported through `ok` and not through the value, because Raw succeeds even with
    // an empty body, whereas empty JSON fails below.
    if (responseType == ZELKRequestOperation::Raw) {
        *ok = true;
        return QJsonValue(QString()); // the bytes themselves are the result
    }
    if (responseType != ZELKRequestOperation::Json || data.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    *ok = true;
    // The parser accepts only an array or an object at the top, so what is not an array is an
    // object.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The status code is only logged here; failureOf is what judges it. An invalid result means there
// is no model to cache or deliver, whether or not a block was called.
QVariant JsonOperationManager::processResponseObject(ZELKRequestOperation &op,
                                                     const HttpResponse &response) const {
    const QByteArray &body = response.body;
    // One pass: a "%2F" in the URL must not take the status code.
    log().debug(QString::fromLatin1(kProcessLine)
                    .arg(QLatin1String(kProcessName), response.url.toString(QUrl::FullyEncoded),
                         QString::number(response.statusCode), QString::fromUtf8(body)));

    QByteArray toParse = body;
    const auto config = networkConfig();
    // Reduces the answer to its plain text before parsing, so JSON wrapped in a pre element parses
    // as the JSON alone. Raw is left out because its bytes are the result.
    if (config && config->canFilterHTML() && op.responseType != ZELKRequestOperation::Raw)
        toParse = QTextDocumentFragment::fromHtml(QString::fromUtf8(body)).toPlainText().toUtf8();

    bool parsed = false;
    const QJsonValue value = parseResponseData(toParse, op.responseType, &parsed);
    if (!parsed)
        return {}; // no bytes, not JSON or another response type: neither block is called
    // The block gets the body as received, while the parsed value comes from the filtered text;
    // the two can differ when HTML filtering is on.
    if (!op.classType) {
        if (op.successBlock)
            op.successBlock(op, body,
                            op.responseType == ZELKRequestOperation::Json
                                ? value
                                : QJsonValue(QJsonValue::Undefined));
        return {};
    }
    if (!value.isObject())
        return {};
    const auto mapping = op.classType->restObjectMapping();
    if (!mapping) {
        if (op.failureBlock)
            op.failureBlock(op, JsonHttpOperation::mappingError());
        return {};
    }
    const MappingResult mapped = mapping->_processObject(value.toObject());
    // A mapping without an object counts as failed even if it reports no error, so a null model
    // never reaches the cache step.
    if (mapped.failed() || !mapped.object) {
        log().error(
            QString::fromLatin1(kMappingFailedLine).arg(QLatin1String(kProcessName), mapped.error));
        if (op.failureBlock)
            op.failureBlock(op,
                            HttpError{kMappingFailedCode, QString::fromLatin1(kMappingFailedDomain),
                                      mapped.error, 0});
        return {};
    }
    const QVariant object = QVariant::fromValue(ArchivablePtr(mapped.object));
    // The counterpart of the mark in fetchLocalCache: receivers tell a fresh answer from a stored
    // one by it.
    if (auto cacheModel = cacheModelOf(object))
        cacheModel->setIsFromCache(false);
    return object;
}

// True means deliver. With the cache on, an answer that changed nothing is held back if an entry
// exists under its key, since that entry can already have been shown. A model that fails
// validate() is not saved and leaves `changed` false, so it too is delivered only when no entry
// exists.
bool JsonOperationManager::updateCache(const QByteArray &method, const QString &urlString,
                                       const QVariantMap &parameters, bool enableCache,
                                       const QVariant &processedObject) const {
    Q_UNUSED(kUpdateName);
    QString key;
    bool changed = false;
    if (auto cacheModel = cacheModelOf(processedObject)) {
        key = makeRequestKey(method, urlString, parameters);
        // Without the cache the answer is delivered whatever the cache holds.
        if (enableCache && cacheModel->validate())
            changed = JsonDataCache::singleton().saveDataIfChanged(processedObject, key);
    }
    // A model that is never cached has no key: its answer is always delivered.
    return key.isEmpty() || !(enableCache && !changed && existCacheForKey(key));
}
