// One API operation: sends its request, maps the answer onto an envelope, keeps the answer
// cache up to date and hands the result to its delegate, on the main thread and only while the
// delegate exists. With the cache on, the cached answer comes first, then a changed one.
#pragma once

#include "NetworkModel/Classes/json/BaseOperation.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class RestObjectMapping;

class JsonHttpOperation : public BaseOperation {
public:
    static constexpr const char *kParseErrorDomain = "zelk.json.parse";
    static constexpr const char *kParseErrorText = "json parse exception.";
    static constexpr const char *kMappingErrorDomain = "zelk.json.mapping";
    static constexpr const char *kMappingErrorText = "json mapping exception.";
    // The JSON parser's own error for a body that is not JSON.
    static constexpr const char *kParserErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kParserErrorCode = 3840;
    // Answers up to this size, without the cache, are parsed and mapped on the main thread;
    // larger ones on a worker, so the window keeps drawing.
    static constexpr qsizetype kMainThreadAnswerLimit = 256 * 1024;
    // The most an API answer may be and take: a larger or longer one fails as a transport
    // error ("data length exceeds maximum", "timed out") and never reaches the parser.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
    static constexpr double kAnswerDeadline = 60.0;

    // `delegate` is a QObject deriving from JsonHttpOperationDelegate; one that does not
    // derive from it gets nothing (and the answer is not even parsed).
    JsonHttpOperation(QObject *delegate, const HttpRequest &request,
                      const std::shared_ptr<RestObjectMapping> &mapping, const QString &key,
                      bool enableCache, bool exceptionEnable = true);

    // Starts on the main thread; returns at once. Call once, on an operation held by a
    // std::shared_ptr.
    void startOperation();

    QObject *delegate() const { return m_delegate; }
    std::shared_ptr<RestObjectMapping> mapping() const { return m_mapping; }
    bool enableCache() const { return m_enableCache; }
    bool exceptionEnable() const { return m_exceptionEnable; }
    bool useDefaultParams() const { return m_useDefaultParams; }
    void setUseDefaultParams(bool on) { m_useDefaultParams = on; }
    QString method() const { return m_method; }
    void setMethod(const QString &method) { m_method = method; }
    void reset() override;

    // True when the answer cache holds an object for the key (reads the file into memory).
    static bool existCacheForKey(const QString &key);

    static HttpError parseError();
    static HttpError mappingError();

private:
    struct Outcome {
        bool deliver = false;
        QVariant object;
        HttpError error;
    };
    // Runs on a worker (on the main thread within kMainThreadAnswerLimit): parses, maps
    // and, with the cache on, runs the change test; `publish` gets the outcome
    // once (for a changed answer, before its cache file is written). A changed answer is
    // saved through `guard`, which saves nothing for a cancelled operation.
    static void evaluate(const HttpResponse &response,
                         const std::shared_ptr<RestObjectMapping> &mapping, const QString &key,
                         bool enableCache, const JsonDataCache::SaveGuard &guard,
                         const std::function<void(const Outcome &)> &publish);

    void sendRequest();
    void responseArrived(const HttpResponse &response);
    void downloadFinished(const HttpResponse &response);
    void downloadFailed(const HttpError &error);
    void finishWith(const Outcome &outcome);
    void deliver(const QVariant &object, const HttpError &error);
    JsonHttpOperationDelegate *answeringDelegate() const;

    QPointer<QObject> m_delegate;
    std::shared_ptr<RestObjectMapping> m_mapping;
    bool m_enableCache = false;
    bool m_exceptionEnable = true;
    bool m_useDefaultParams = false;
    QString m_method;
    // With the cache on: the cached answer has not been handed over yet, and the network
    // outcome that came meanwhile.
    bool m_cachedPending = false;
    std::optional<HttpResponse> m_heldResponse;
};
