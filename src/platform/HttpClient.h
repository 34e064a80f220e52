// The HTTP client every request of the program goes through: libcurl on a network thread of
// its own (HttpNetwork, HttpTransfer) with the tasks on the main thread, http and https only,
// redirects followed hop by hop within the request's bounds, idle time-outs, and transport
// failures reported with the platform's error codes.
#pragma once

#include "platform/HttpTask.h"

#include <QObject>
#include <QPointer>

#include <functional>

class HttpNetwork;

class HttpClient {
public:
    static HttpClient &shared();

    // Starts `request` on the main thread (also when called from another thread; called on
    // the main thread, the request goes out before this returns). The completion and
    // `finished` run on the main thread, once, from the event loop. A URL other than http
    // or https fails with "unsupported URL", one whose method or headers hold a line break
    // with a bad URL error, each reported from the event loop.
    HttpTask *start(const HttpRequest &request, HttpTask::Completion completion = {});
    // The task for `request`, made on the calling thread and not sent yet: start(task) sends
    // it as above (a caller may hold it before anything can be reported).
    HttpTask *prepare(const HttpRequest &request, HttpTask::Completion completion = {});
    HttpTask *start(HttpTask *task);

    // Sends `request` and waits for its end. Refused on the main thread, which must stay
    // free to run the request.
    HttpResponse sendAndWait(const HttpRequest &request);

    // Sends `request` from the calling thread, on a connection of this call's own, and waits for
    // its end in a local event loop: for worker threads that must not depend on the main thread.
    // `watch` gets the task before it begins (it may be cancelled from any thread) and nullptr once
    // it has ended, before it is freed.
    static HttpResponse sendOnCurrentThread(const HttpRequest &request,
                                            const std::function<void(HttpTask *)> &watch = {});

    // Where the requests run; the tasks in flight are its children.
    HttpNetwork *network();

private:
    HttpClient() = default;
    // The end of the program: the network and its thread go, waited for at most `ms`.
    static bool releaseNetwork(int ms);
    QPointer<HttpNetwork> m_network;
};
