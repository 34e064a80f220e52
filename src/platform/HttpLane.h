// One libcurl multi handle, driven by the event loop of the thread it lives on: a socket
// notifier for each socket libcurl watches and a timer for its time-outs. Its transfers share
// its connections, at most kMaxPerServer to one server at once (a transfer beyond them waits);
// a connection budget that another lane's transfers cannot take.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <curl/curl.h>

class HttpTransfer;
class QSocketNotifier;
class QTimer;

class HttpLane : public QObject {
public:
    static constexpr long kMaxPerServer = 6;

    explicit HttpLane(QObject *parent = nullptr);
    ~HttpLane() override;

    void add(HttpTransfer *transfer);
    // Takes the transfer out of libcurl's hands, ended or not (an exchange cut short drops its
    // connection); the lane still delivers what it gathered.
    void takeOut(HttpTransfer *transfer);
    // The transfer goes: the lane forgets it.
    void forget(HttpTransfer *transfer);
    // After a call into libcurl outside the lane's own (a transfer resumed): delivers what the
    // callbacks gathered and what ended.
    void settle();

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *lane, void *);
    static int onTimer(CURLM *multi, long milliseconds, void *lane);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);

    CURLM *m_multi = nullptr;
    QTimer *m_timer = nullptr;
    QHash<curl_socket_t, Watch> m_watches;
    QList<HttpTransfer *> m_transfers;
    bool m_acting = false;
    bool m_closing = false;
};
