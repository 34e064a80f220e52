#include "platform/HttpTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include "platform/HttpClient.h"
#include "platform/StartupTrace.h"

namespace {

constexpr char kCancelledText[] = "cancelled";
constexpr char kTimedOutText[] = "The request timed out.";
constexpr char kUnsupportedText[] = "unsupported URL";

QNetworkRequest::CacheLoadControl cacheControlFor(quint32 policy) {
    switch (policy) {
    case 2: // return cached data, else load
        return QNetworkRequest::PreferCache;
    case 3: // return cached data, never load
        return QNetworkRequest::AlwaysCache;
    case 1: // reload, ignoring local data
    case 4:
        return QNetworkRequest::AlwaysNetwork;
    default:
        return QNetworkRequest::PreferNetwork;
    }
}

std::atomic<int> gTasksInFlight{0};
std::atomic<double> gTimeoutScale{1.0};

} // namespace

int HttpTask::tasksInFlight() {
    return gTasksInFlight.load();
}

void HttpTask::setTimeoutScale(double scale) {
    gTimeoutScale = scale > 0 ? scale : 1.0;
}

double HttpTask::timeoutScale() {
    return gTimeoutScale.load();
}

HttpTask::~HttpTask() {
    --gTasksInFlight;
}

HttpTask::HttpTask(const HttpRequest &request, Completion completion)
    : m_request(request), m_completion(std::move(completion)) {
    ++gTasksInFlight;
    m_response.url = request.url;
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, &HttpTask::onIdleTimeout);
}

void HttpTask::begin(QNetworkAccessManager *manager) {
    m_started = true;
    // A task still in flight when its manager goes (the application ends) goes with it,
    // and with it what its completion holds.
    setParent(manager);
    if (m_cancelRequested.load()) {
        finish(HttpError::urlError(HttpError::kCancelled, QString::fromLatin1(kCancelledText)));
        return;
    }
    if (!hasSupportedUrl()) {
        finish(
            HttpError::urlError(HttpError::kUnsupportedURL, QString::fromLatin1(kUnsupportedText)));
        return;
    }
    QNetworkRequest req(m_request.url);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                     cacheControlFor(m_request.cachePolicy));
    for (const auto &[name, value] : std::as_const(m_request.headers))
        req.setRawHeader(name, value);

    const QByteArray method =
        m_request.method.isEmpty() ? QByteArray("GET") : m_request.method.toUpper();
    if (method == "GET" && m_request.body.isEmpty())
        m_reply = manager->get(req);
    else if (method == "HEAD")
        m_reply = manager->head(req);
    else
        m_reply = manager->sendCustomRequest(req, method, m_request.body);

    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        touch();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status > 0 && status != m_response.statusCode) {
            m_response.statusCode = status;
            emit responseStarted(status);
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTask::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        touch();
        emit downloadProgress(received, total);
    });
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this] { touch(); });
    connect(m_reply, &QNetworkReply::finished, this, &HttpTask::onReplyFinished);
    touch();
    if (StartupTrace::isEnabled())
        StartupTrace::mark(("request sent: " + m_request.url.path().toUtf8()).constData());
}

bool HttpTask::hasSupportedUrl() const {
    const QString scheme = m_request.url.scheme().toLower();
    return m_request.url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void HttpTask::touch() {
    const double ms = m_request.effectiveTimeout() * gTimeoutScale.load() * 1000.0;
    m_idleTimer->start(int(qBound(1.0, ms, double(INT_MAX))));
}

void HttpTask::onReadyRead() {
    touch();
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (m_request.collectBody)
        m_response.body.append(chunk);
    emit dataReceived(chunk);
}

void HttpTask::onIdleTimeout() {
    if (m_finished || m_finishQueued)
        return;
    finish(HttpError::urlError(HttpError::kTimedOut, QString::fromLatin1(kTimedOutText)));
}

void HttpTask::onReplyFinished() {
    if (m_finished || m_finishQueued)
        return;
    onReadyRead();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0)
        m_response.statusCode = status;
    finish(HttpClient::errorFor(m_reply->error(), m_response.statusCode, m_reply->errorString()));
}

void HttpTask::cancel() {
    if (m_cancelRequested.exchange(true))
        return;
    if (QThread::currentThread() == thread())
        cancelOnOwnThread();
    else
        QMetaObject::invokeMethod(
            this, [this] { cancelOnOwnThread(); }, Qt::QueuedConnection);
}

void HttpTask::cancelOnOwnThread() {
    if (m_finished || m_finishQueued || !m_started)
        return; // not yet begun: begin() reports the cancellation
    m_finishQueued = true;
    m_idleTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_finishQueued = false;
            finish(HttpError::urlError(HttpError::kCancelled, QString::fromLatin1(kCancelledText)));
        },
        Qt::QueuedConnection);
}

void HttpTask::finish(const HttpError &error) {
    if (m_finished)
        return;
    m_finished = true;
    m_idleTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        if (error.isError() && !m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    m_response.error = error;
    if (error.isError() && error.code != HttpError::kBadServerResponse)
        m_response.headers.clear();
    else if (m_reply)
        for (const auto &[name, value] : m_reply->rawHeaderPairs())
            m_response.headers.append({name, value});
    emit finished(m_response);
    if (auto completion = std::move(m_completion))
        completion(m_response);
    deleteLater();
}
