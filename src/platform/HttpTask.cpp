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
constexpr char kDeadlineText[] = "The answer did not end in time.";
constexpr char kEndedShortText[] = "The connection closed before the answer ended.";
constexpr char kTooLargeText[] = "The answer is larger than %1 bytes.";
constexpr char kUnsupportedText[] = "unsupported URL";
// What a reply may hold before this task has read it: the network thread stops reading the
// socket beyond it, so a busy main thread does not let an answer pile up in memory.
constexpr qint64 kReplyBufferBytes = 256 * 1024;

int scaledMilliseconds(double seconds) {
    return int(qBound(1.0, seconds * HttpTask::timeoutScale() * 1000.0, double(INT_MAX)));
}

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
    m_deadlineTimer = new QTimer(this);
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &HttpTask::onDeadline);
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
    m_reply->setReadBufferSize(kReplyBufferBytes);
    if (m_request.deadline > 0)
        m_deadlineTimer->start(scaledMilliseconds(m_request.deadline));

    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        touch();
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && m_request.method.toUpper() != "HEAD" &&
            exceedsBodyCap(announced.toLongLong()))
            return;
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
    m_idleTimer->start(scaledMilliseconds(m_request.effectiveTimeout()));
}

bool HttpTask::exceedsBodyCap(qint64 bytes) {
    if (m_request.maxBodyBytes <= 0 || bytes <= m_request.maxBodyBytes)
        return false;
    finish(HttpError::urlError(HttpError::kDataLengthExceedsMaximum,
                               QString::fromLatin1(kTooLargeText).arg(m_request.maxBodyBytes)));
    return true;
}

void HttpTask::onReadyRead() {
    if (m_finished)
        return;
    touch();
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    m_bodyBytes += chunk.size();
    if (exceedsBodyCap(m_bodyBytes))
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

void HttpTask::onDeadline() {
    if (m_finished || m_finishQueued)
        return;
    finish(HttpError::urlError(HttpError::kTimedOut, QString::fromLatin1(kDeadlineText)));
}

void HttpTask::onReplyFinished() {
    if (m_finished || m_finishQueued)
        return;
    onReadyRead();
    if (m_finished)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0)
        m_response.statusCode = status;
    if (m_reply->error() == QNetworkReply::NoError && endedShort()) {
        finish(HttpClient::errorFor(QNetworkReply::RemoteHostClosedError, m_response.statusCode,
                                    QString::fromLatin1(kEndedShortText)));
        return;
    }
    finish(HttpClient::errorFor(m_reply->error(), m_response.statusCode, m_reply->errorString()));
}

// A connection closed in the middle of a body whose length was announced can come out of
// the reply as a complete answer: fewer bytes than announced are a lost connection. A body
// sent compressed is counted as it was unpacked, so only a plain one is judged.
bool HttpTask::endedShort() const {
    if (m_request.method.toUpper() == "HEAD" || m_response.statusCode == 204 ||
        m_response.statusCode == 304)
        return false;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return false;
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return m_bodyBytes < announced.toLongLong();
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
    m_deadlineTimer->stop();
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
    m_deadlineTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        if (error.isError() && !m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    m_response.error = error;
    if (error.code == HttpError::kDataLengthExceedsMaximum)
        m_response.body.clear(); // what came is no answer; let it go now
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
