#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QThread>

#include <memory>

namespace {
constexpr char kSyncOnMainText[] = "a blocking request on the main thread";
}

HttpClient &HttpClient::shared() {
    static HttpClient client;
    return client;
}

QNetworkAccessManager *HttpClient::networkAccessManager() {
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(QCoreApplication::instance());
        m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // Freed first thing in the application's destructor, while its event dispatcher still
        // runs: left to the application's deletion of its children, a manager with requests
        // in flight loses the objects its HTTP thread holds for them (the thread's clean-up of
        // them never runs once the dispatcher is gone). The tasks in flight are its children
        // and go with it, their completions unrun.
        qAddPostRoutine(&HttpClient::releaseManager);
    }
    return m_manager;
}

void HttpClient::releaseManager() {
    delete shared().m_manager.data();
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
    if (QThread::currentThread() == app->thread() && task->hasSupportedUrl()) {
        // Sent now, not after whatever the caller does next (at launch: building the whole
        // main window). Nothing is reported from inside this call: the reply's signals come
        // from the event loop.
        task->begin(networkAccessManager());
        return task;
    }
    if (QThread::currentThread() != app->thread())
        task->moveToThread(app->thread());
    // A request that fails at once, or one from another thread, starts from the event loop,
    // so that no failure is reported inside this call.
    QMetaObject::invokeMethod(
        task, [this, task] { task->begin(networkAccessManager()); }, Qt::QueuedConnection);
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
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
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
        task, [task, &manager] { task->begin(&manager); }, Qt::QueuedConnection);
    loop.exec();
    if (watch)
        watch(nullptr);
    // The task deletes itself later; do it now, while the manager it used still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return response;
}

HttpError HttpClient::errorFor(QNetworkReply::NetworkError error, int statusCode,
                               const QString &text) {
    switch (error) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError::urlError(HttpError::kCannotConnectToHost, text);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return HttpError::urlError(HttpError::kNetworkConnectionLost, text);
    case QNetworkReply::HostNotFoundError:
        return HttpError::urlError(HttpError::kCannotFindHost, text);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::urlError(HttpError::kTimedOut, text);
    case QNetworkReply::OperationCanceledError:
        return HttpError::urlError(HttpError::kCancelled, text);
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::urlError(HttpError::kSecureConnectionFailed, text);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HttpError::urlError(HttpError::kNotConnectedToInternet, text);
    case QNetworkReply::ProtocolUnknownError:
        return HttpError::urlError(HttpError::kUnsupportedURL, text);
    default:
        break;
    }
    // Content and server errors only restate the HTTP status, which the caller judges.
    const bool statusError = (error >= QNetworkReply::ContentAccessDenied &&
                              error <= QNetworkReply::UnknownContentError) ||
                             (error >= QNetworkReply::InternalServerError &&
                              error <= QNetworkReply::UnknownServerError) ||
                             error == QNetworkReply::ProtocolInvalidOperationError;
    if (statusError && statusCode > 0)
        return {};
    if (error == QNetworkReply::ProtocolFailure)
        return HttpError::urlError(HttpError::kBadServerResponse, text);
    return HttpError::urlError(HttpError::kUnknown, text);
}
