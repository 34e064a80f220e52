// Fetches one http or https URL for the picture road and reports to a delegate on the main
// thread; any complete answer counts as finished, whatever its status. A low-priority request
// (the default) waits, with its callbacks, while a modal run, a menu or a drag is under way.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"
#include "uikit/OTHTTPRequestDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class HttpTask;

class OTHTTPRequest : public QObject {
    Q_OBJECT
public:
    // initWithNSURLRequest
    explicit OTHTTPRequest(const HttpRequest &request, QObject *parent = nullptr);
    ~OTHTTPRequest() override; // cancels

    void start();
    // Silent: the delegate hears nothing more.
    void cancel();

    const HttpRequest &request() const { return m_request; }
    // The last response; nothing before the first one and after a cancel or failure.
    std::optional<HttpResponse> response() const { return m_response; }
    int responseStatusCode() const { return m_response ? m_response->statusCode : 0; }
    // The bytes so far; nothing when never started, cancelled or failed.
    std::optional<QByteArray> responseData() const { return m_data; }
    // Decoded with the charset the answer names, else as UTF-8.
    std::optional<QString> responseString() const;
    // Nothing when the bytes are not valid UTF-8.
    std::optional<QString> responseUTF8String() const;

    OTHTTPRequestDelegate *delegate() const;
    void setDelegate(OTHTTPRequestDelegate *delegate);
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant &info) { m_userInfo = info; }
    bool isLowPriority() const { return m_isLowPriority; }
    void setIsLowPriority(bool low) { m_isLowPriority = low; }
    // The HTTP client keeps no answers in a cache, so there is never one to clear.
    bool shouldClearCachedResponseWhenRequestDone() const { return m_clearCachedResponse; }
    void setShouldClearCachedResponseWhenRequestDone(bool clear) { m_clearCachedResponse = clear; }

    static QString urlEncode(const QString &text);
    static QString urlDecode(const QString &text);
    // The query pairs of a URL text, undecoded; a later key wins; nothing without "?".
    static std::optional<QVariantMap> parseGetParamsFromURLString(const QString &urlString);

private:
    void begin(quint64 generation);
    // Runs `step` now, or, for a low-priority request, once the default mode is back.
    void deliver(quint64 generation, std::function<void()> step);
    void onResponseStarted(quint64 generation, int status);
    void onData(quint64 generation, const QByteArray &chunk);
    void onFinished(quint64 generation, const HttpResponse &response);
    void drop();

    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
    std::optional<QByteArray> m_data;
    QPointer<HttpTask> m_task;
    bool m_hasConnection = false; // running or finished
    quint64 m_generation = 0;     // callbacks of an earlier connection are dropped
    OTHTTPRequestDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QVariant m_userInfo;
    bool m_isLowPriority = true;
    bool m_clearCachedResponse = true;
};
