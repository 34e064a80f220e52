// An HTTP/1.1 server on 127.0.0.1 (or ::1; ephemeral port) standing in for the service's API,
// CDN and other servers in tests. It runs on its own thread, so a test may block its
// main thread or talk to it from an HTTP client in the same process. Routes
// are scripted per method and path; every request is logged byte-exact.
#pragma once

#include "FakeRequest.h"
#include "FakeResponse.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FakeService {
public:
    // Runs on the service's thread; keep it quick and touch no widgets in it.
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    FakeService();
    ~FakeService(); // stops
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    enum class Loopback { IPv4, IPv6 };
    // Listens on 127.0.0.1:`port` (0 = ephemeral), or on [::1]. False when it cannot listen.
    bool start(quint16 port = 0, Loopback loopback = Loopback::IPv4);
    // Before start(): serves https with this certificate (PEM) and private key (a PEM
    // file, RSA), as made by RsaTestKeys; the URLs become "https://...". False when the
    // key or the certificate does not load.
    bool useTls(const QString &certificatePem, const QString &keyPath);
    // Closes every connection, hanging or not, and the listener. Never blocks on a route.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (or "http://[::1]:<port>"; "https" with useTls)
    QUrl baseUrl() const;
    QUrl url(const QString &pathAndQuery) const;

    // Method "" or "*" matches every method, "GET" also HEAD. An exact path wins over a prefix;
    // among prefixes the longest wins; a route registered again replaces the earlier one. Unknown
    // paths answer 404.
    void route(const QByteArray &method, const QString &path, const FakeResponse &response);
    void route(const QByteArray &method, const QString &path, Handler handler);
    void routePrefix(const QByteArray &method, const QString &prefix, const FakeResponse &response);
    void routePrefix(const QByteArray &method, const QString &prefix, Handler handler);
    void clearRoutes();
    // Forgets that responses to paths were dropped (see FakeResponse::refuseRangeAfterDrop).
    void clearDrops();
    bool wasDropped(const QString &path) const;

    // Closes every connection that waits for its next request, as a server whose keep-alive
    // time-out ran out does, after writing `farewell` on it (some send a 408 answer);
    // returns once they are closed.
    void closeIdleConnections(const QByteArray &farewell = {});

    // The whole service down: until set back to None, every request, whatever its route,
    // hangs, has its connection reset, or is answered 500 (and is still logged). Requests
    // already hanging stay so.
    enum class Outage { None, Hang, Reset, ServerError };
    void setOutage(Outage outage);
    Outage outage() const;

    // The request log (thread-safe snapshots).
    QList<FakeRequest> requests() const;
    QList<FakeRequest> requests(const QString &path) const;
    int requestCount(const QString &path = {}) const; // empty path: all requests
    std::optional<FakeRequest> lastRequest(const QString &path = {}) const;
    void clearLog();
    // Pump the Qt event loop until a request to `path` was logged (the latest is
    // returned) or `count` requests to it were, or until the timeout.
    std::optional<FakeRequest> waitForRequest(const QString &path, int timeoutMs = 5000) const;
    bool waitForRequests(const QString &path, int count, int timeoutMs = 5000) const;

    // Every request as received, one line each, to stdout (the standalone service).
    void setLogToStdout(bool on);

    struct Private;

private:
    std::shared_ptr<Private> d;
};
