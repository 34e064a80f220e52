#include "platform/HttpClient.h"

#include "platform/QuitWaits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include <memory>

#include "platform/HttpNetwork.h"

namespace {
constexpr char kSyncOnMainText[] = "a blocking request on the main thread";
// How long the program's end waits for the network thread.
constexpr int kNetworkQuitWaitMs = 5000;
} // namespace

HttpClient &HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpNetwork *HttpClient::network() {
    if (!m_network) {
        m_network = new HttpNetwork(HttpNetwork::Mode::OwnThread, QCoreApplication::instance());
        // Freed at the program's end, while the application's event dispatcher still runs,
        // so the network thread's clean-up of the connections in flight runs. The tasks in
        // flight are its children and go with it, their completions unrun.
        QuitWaits::add("the network thread", kNetworkQuitWaitMs, &HttpClient::releaseNetwork);
    }
    return m_network;
}

bool HttpClient::releaseNetwork(int ms) {
    HttpNetwork *network = shared().m_network;
    if (!network)
        return true;
    // One whose thread still runs is left to the process's end.
    if (!network->finish(ms))
        return false;
    delete network;
    return true;
}

HttpTask *HttpClient::start(const HttpRequest &request, HttpTask::Completion completion) {
    return start(prepare(request, std::move(completion)));
}

HttpTask *HttpClient::prepare(const HttpRequest &request, HttpTask::Completion completion) {
    return new HttpTask(request, std::move(completion));
}

HttpTask *HttpClient::start(HttpTask *task) {
    auto *app = QCoreApplication::instance();
    Q_ASSERT(app);
    if (QThread::currentThread() == app->thread() && task->hasSupportedUrl() &&
        task->hasPlainHeaders()) {
        // Sent now, not after whatever the caller does next (at launch: building the whole
        // main window). Nothing is reported from inside this call: the reply's signals come
        // from the event loop.
        task->begin(network());
        return task;
    }
    if (QThread::currentThread() != app->thread())
        task->moveToThread(app->thread());
    // A request that fails at once, or one from another thread, starts from the event loop,
    // so that no failure is reported inside this call.
    QMetaObject::invokeMethod(
        task, [this, task] { task->begin(network()); }, Qt::QueuedConnection);
    return task;
}

HttpResponse HttpClient::sendAndWait(const HttpRequest &request) {
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        HttpResponse refused;
        refused.url = request.url;
        refused.error =
            HttpError::urlError(HttpError::kUnknown, QString::fromLatin1(kSyncOnMainText));
        return refused;
    }
    struct Shared {
        QSemaphore done;
        HttpResponse response;
    };
    auto state = std::make_shared<Shared>();
    start(request, [state](const HttpResponse &response) {
        state->response = response;
        state->done.release();
    });
    state->done.acquire();
    return state->response;
}

HttpResponse HttpClient::sendOnCurrentThread(const HttpRequest &request,
                                             const std::function<void(HttpTask *)> &watch) {
    HttpNetwork network(HttpNetwork::Mode::CallingThread);
    HttpResponse response;
    QEventLoop loop;
    auto *task = new HttpTask(request, [&](const HttpResponse &r) {
        response = r;
        loop.quit();
    });
    if (watch)
        watch(task);
    // Begun from the loop, as start() does, so no failure is reported before it runs.
    QMetaObject::invokeMethod(
        task, [task, &network] { task->begin(&network); }, Qt::QueuedConnection);
    loop.exec();
    if (watch)
        watch(nullptr);
    // The task deletes itself later; do it now, while the network it used still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return response;
}
