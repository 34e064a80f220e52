// Where HttpTask's wires run: a network thread of the client's own with a pool of kept
// connections (HttpClient's), or the calling thread with a connection for each exchange
// (HttpClient::sendOnCurrentThread). The tasks begun through it are its children and go
// with it, their completions unrun; then its wires, kept connections and thread go.
#pragma once

#include "platform/HttpWire.h"

#include <QObject>

#include <functional>

class QThread;

class HttpNetwork : public QObject {
public:
    enum class Mode { OwnThread, CallingThread };
    explicit HttpNetwork(Mode mode, QObject *parent = nullptr);
    ~HttpNetwork() override;

    // A wire for `request` on the wires' thread, not yet started: connect to its signals,
    // then start it.
    HttpWire *open(const HttpWire::Request &request);
    void start(HttpWire *wire);
    void consumed(HttpWire *wire, qint64 bytes);
    // Drops the wire; nothing it signals afterwards reaches anyone. The wire is not to be
    // touched again.
    void release(HttpWire *wire);

private:
    void post(std::function<void()> call);

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // receives the calls meant for the wires' thread
    HttpConnectionPool *m_pool = nullptr;
};
