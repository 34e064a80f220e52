// An HTTP proxy on 127.0.0.1 (ephemeral port) set up as proxies usually are: it forwards
// requests for http:// addresses sent to it in absolute form, tunnels CONNECT only to port
// 443, and may ask for Basic credentials. It reaches loopback addresses only, runs on a
// thread of its own, serves one request per connection and logs every request line.
#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class FakeProxy {
public:
    FakeProxy();
    ~FakeProxy(); // stops
    FakeProxy(const FakeProxy &) = delete;
    FakeProxy &operator=(const FakeProxy &) = delete;

    // Before start(): a request without these Basic credentials is answered 407.
    void requireCredentials(const QByteArray &user, const QByteArray &password);
    bool start();
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port>", with "user:password@" before the host when given.
    QByteArray url(const QByteArray &userInfo = {}) const;
    // Every request line received, in order (thread-safe snapshot).
    QList<QByteArray> requestLines() const;

    struct Private;

private:
    std::shared_ptr<Private> d;
};
