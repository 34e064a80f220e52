// Where HttpTask's transfers run: a network thread of the client's own with a libcurl lane
// for each connection budget (HttpClient's), or the calling thread with one lane of the
// call's own (HttpClient::sendOnCurrentThread). The tasks begun through it are its children
// and go with it, their completions unrun; then its transfers, lanes and thread go.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpTransfer.h"

#include <QObject>

#include <functional>

class HttpLane;
class QThread;

class HttpNetwork : public QObject {
public:
    enum class Mode { OwnThread, CallingThread };
    explicit HttpNetwork(Mode mode, QObject *parent = nullptr);
    ~HttpNetwork() override;

    // A transfer for `request` on the transfers' thread, not yet started: connect to its
    // signals, then start it.
    HttpTransfer *open(const HttpTransfer::Request &request);
    void start(HttpTransfer *transfer, HttpRequest::Budget budget);
    void consumed(HttpTransfer *transfer, qint64 bytes);
    // Drops the transfer; nothing it signals afterwards reaches anyone. The transfer is not
    // to be touched again.
    void release(HttpTransfer *transfer);
    // Runs `call` on the transfers' thread, after what was asked of it before.
    void post(std::function<void()> call);
    // Lets the tasks, transfers and lanes go and ends the thread, waiting for it at most
    // `ms`; false when it still runs (the object must then be left alive). The destructor
    // does it without a bound when it was not done.
    bool finish(int ms);

private:
    HttpLane *lane(HttpRequest::Budget budget);

    QThread *m_thread = nullptr;
    bool m_finished = false;
    QObject *m_context = nullptr;              // receives the calls meant for the transfers' thread
    HttpLane *m_lanes[2] = {nullptr, nullptr}; // by budget; made on the transfers' thread
};
