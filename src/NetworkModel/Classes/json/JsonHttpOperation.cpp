#include "NetworkModel/Classes/json/JsonHttpOperation.h"

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/Classes/json/JsonOperationManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThreadPool>

namespace {

void onMainThread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void onWorker(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

HttpRequest boundedAnswer(HttpRequest request) {
    request.maxBodyBytes = JsonHttpOperation::kMaxAnswerBytes;
    request.deadline = JsonHttpOperation::kAnswerDeadline;
    request.budget = HttpRequest::Budget::Api; // never behind pictures that trickle
    return request;
}

} // namespace

JsonHttpOperation::JsonHttpOperation(QObject *delegate, const HttpRequest &request,
                                     const std::shared_ptr<RestObjectMapping> &mapping,
                                     const QString &key, bool enableCache, bool exceptionEnable)
    : BaseOperation(boundedAnswer(request)), m_delegate(delegate), m_mapping(mapping),
      m_enableCache(enableCache), m_exceptionEnable(exceptionEnable) {
    setKey(key);
}

HttpError JsonHttpOperation::parseError() {
    return {0, QString::fromLatin1(kParseErrorDomain), QString::fromLatin1(kParseErrorText), 0};
}

HttpError JsonHttpOperation::mappingError() {
    return {0, QString::fromLatin1(kMappingErrorDomain), QString::fromLatin1(kMappingErrorText), 0};
}

void JsonHttpOperation::reset() {
    BaseOperation::reset();
    m_delegate = nullptr;
    m_mapping.reset();
}

JsonHttpOperationDelegate *JsonHttpOperation::answeringDelegate() const {
    return m_delegate ? dynamic_cast<JsonHttpOperationDelegate *>(m_delegate.data()) : nullptr;
}

bool JsonHttpOperation::existCacheForKey(const QString &key) {
    const QVariant cached = JsonDataCache::singleton().loadFromDiskWithKey(key);
    return cached.isValid() && !cached.isNull();
}

void JsonHttpOperation::startOperation() {
    auto self = std::static_pointer_cast<JsonHttpOperation>(weak_from_this().lock());
    if (!self) {
        qWarning("JsonHttpOperation::startOperation needs an operation held by a shared pointer");
        return;
    }
    if (!m_enableCache) {
        sendRequest();
        return;
    }
    // The request goes out at once while the cached answer is read off the main thread; a
    // network outcome that arrives before the cached answer was handed over waits for it, so
    // the cached answer always reaches the delegate first and the change test runs after it.
    m_cachedPending = true;
    const QString key = this->key();
    onWorker([self, key] {
        const QVariant cached = JsonDataCache::singleton().loadFromDiskWithKey(key);
        onMainThread([self, cached] {
            if (cached.isValid() && !cached.isNull())
                self->deliver(cached, {});
            self->m_cachedPending = false;
            if (!self->m_heldResponse)
                return;
            const HttpResponse held = *std::exchange(self->m_heldResponse, std::nullopt);
            // Cancelled while its answer waited: a cancellation, as when the request goes
            // out after the cached answer.
            if (self->isCancelled())
                self->downloadFailed(cancelledError());
            else
                self->responseArrived(held);
        });
    });
    sendRequest();
}

void JsonHttpOperation::sendRequest() {
    auto self = std::static_pointer_cast<JsonHttpOperation>(shared_from_this());
    send([self](const HttpResponse &response) {
        if (self->m_cachedPending)
            self->m_heldResponse = response;
        else
            self->responseArrived(response);
    });
}

void JsonHttpOperation::responseArrived(const HttpResponse &response) {
    const HttpError failure = JsonOperationManager::failureOf(response);
    if (failure.isError())
        downloadFailed(failure);
    else
        downloadFinished(response);
}

void JsonHttpOperation::downloadFailed(const HttpError &error) {
    markFinished();
    deliver({}, error);
}

void JsonHttpOperation::downloadFinished(const HttpResponse &response) {
    if (!answeringDelegate()) {
        markFinished();
        return;
    }
    auto self = std::static_pointer_cast<JsonHttpOperation>(shared_from_this());
    if (!m_enableCache && response.body.size() <= kMainThreadAnswerLimit) {
        // Two thread hops cost more than parsing a small answer where its delegate lives;
        // it is handled in the next turn of the event loop, never inside the HTTP callback.
        onMainThread([self, response, mapping = m_mapping] {
            evaluate(response, mapping, {}, false, {},
                     [self](const Outcome &outcome) { self->finishWith(outcome); });
        });
        return;
    }
    onWorker([self, response, mapping = m_mapping, key = key(), enableCache = m_enableCache] {
        evaluate(
            response, mapping, key, enableCache,
            [self](const std::function<void()> &save) { return self->saveUnlessCancelled(save); },
            [self](const Outcome &outcome) {
                onMainThread([self, outcome] { self->finishWith(outcome); });
            });
    });
}

void JsonHttpOperation::finishWith(const Outcome &outcome) {
    markFinished();
    // Cancelled while its answer was being read: the one report is the cancellation.
    if (isCancelled())
        deliver({}, cancelledError());
    else if (outcome.deliver)
        deliver(outcome.object, outcome.error);
}

void JsonHttpOperation::evaluate(const HttpResponse &response,
                                 const std::shared_ptr<RestObjectMapping> &mapping,
                                 const QString &key, bool enableCache,
                                 const JsonDataCache::SaveGuard &guard,
                                 const std::function<void(const Outcome &)> &publish) {
    Outcome out;
    out.deliver = true;
    const QByteArray &body = response.body;
    if (body.isEmpty()) {
        // The platform parser refuses an empty body outright.
        out.error = parseError();
        return publish(out);
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    HttpError parserError;
    if (parse.error != QJsonParseError::NoError)
        parserError = {kParserErrorCode, QString::fromLatin1(kParserErrorDomain),
                       parse.errorString(), 0};
    if (response.statusCode != 200 || parserError.isError()) {
        out.object = body;
        out.error = parserError;
        return publish(out);
    }
    if (!mapping) {
        out.error = mappingError();
        return publish(out);
    }
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const MappingResult mapped = mapping->_processObject(root);
    if (mapped.failed() || !mapped.object) {
        out.error = mappingError();
        return publish(out);
    }
    out.object = QVariant::fromValue(ArchivablePtr(mapped.object));
    if (!enableCache)
        return publish(out); // delivered whatever the cache holds; the cache is left alone
    // The change test archives the answer; the same archive is saved when it changed, and
    // a changed answer is handed on before its file is written.
    bool published = false;
    const bool changed = mapped.object->isValid() && JsonDataCache::singleton().saveDataIfChanged(
                                                         out.object, key,
                                                         [&] {
                                                             publish(out);
                                                             published = true;
                                                         },
                                                         guard);
    if (published)
        return;
    out.deliver = changed || !existCacheForKey(key);
    publish(out);
}

void JsonHttpOperation::deliver(const QVariant &object, const HttpError &error) {
    if (JsonHttpOperationDelegate *d = answeringDelegate())
        d->didDownloadedJsonData(this, object, error);
}
