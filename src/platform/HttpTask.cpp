/*
 * Carries one HTTP request from its checks to its single report. begin() refuses what cannot be
 * sent or starts the first hop; each hop is one transfer of the network object, whose signals come
 * back as head, body and end. A head may replace the hop with another (a redirect, or one resend
 * after a 408); otherwise the body is counted, collected and passed on until the transfer ends. An
 * idle timer, restarted by traffic, and a deadline timer, which is not, run beside it. Every
 * outcome goes through finish(), and the hop number and the two finish flags keep late signals
 * from acting on a request that has moved on.
 */
#include "platform/HttpTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "platform/HttpNetwork.h"
#include "platform/HttpTransfer.h"
#include "platform/StartupTrace.h"

namespace {

constexpr char kCancelledText[] = "cancelled";
constexpr char kTimedOutText[] = "The request timed out.";
constexpr char kDeadlineText[] = "The answer did not end in time.";
constexpr char kTooLargeText[] = "The answer is larger than %1 bytes.";
constexpr char kUnsupportedText[] = "unsupported URL";
constexpr char kUnsafeHeadersText[] = "The request's method or a header holds a line break or a "
                                      "NUL byte, or a header has no name.";
constexpr char kTooManyRedirectsText[] = "More than %1 redirects.";
constexpr char kUnsafeRedirectText[] = "A redirect to an address that is not http or https, or "
                                       "from https to http.";
// Redirects a request follows before it fails; each hop has the request's cap, and the
// deadline runs over them all.
constexpr int kMaxRedirects = 5;

// Timer interval after the test scale: 60 s at scale 0.01 gives 600 ms. The bounds come before the
// conversion, since a double beyond the range of int has no defined result, and 1 ms is the least.
int scaledMilliseconds(double seconds) {
    return int(qBound(1.0, seconds * HttpTask::timeoutScale() * 1000.0, double(INT_MAX)));
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The comparison is exact, so it relies on begin() having put the method in upper case. POST,
// PATCH and unknown methods count as not repeatable.
bool isIdempotent(const QByteArray &method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS" || method == "TRACE";
}

bool isPlain(const QByteArray &text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Scheme, host and port: a redirect elsewhere takes none of the caller's credentials along.
bool isSameServer(const QUrl &a, const QUrl &b) {
    const QString scheme = a.scheme().toLower();
    const int port = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(port) == b.port(port);
}

// Atomic because tasks may live on different threads.
std::atomic<int> gTasksInFlight{0};
std::atomic<double> gTimeoutScale{1.0};

} // namespace

int HttpTask::tasksInFlight() {
    return gTasksInFlight.load();
}

void HttpTask::setTimeoutScale(double scale) {
    // Zero, a negative number or NaN puts the scale back to 1.
    gTimeoutScale = scale > 0 ? scale : 1.0;
}

double HttpTask::timeoutScale() {
    return gTimeoutScale.load();
}

HttpTask::~HttpTask() {
    // finish() has already let the transfer go; one is still held here only when the task is
    // deleted in mid-request, and then no completion runs.
    if (m_transfer && m_network)
        m_network->release(m_transfer);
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

// A request refused here is reported before begin() returns, because finish() emits and runs the
// completion directly.
void HttpTask::begin(HttpNetwork *network) {
    m_started = true;
    m_network = network;
    // A task still in flight when its network goes (the application ends) goes with it,
    // and with it what its completion holds.
    setParent(network);
    // A cancel() made before this point left only its flag, as cancelOnOwnThread() does nothing
    // until m_started is set.
    if (m_cancelRequested.load()) {
        finish(HttpError::urlError(HttpError::kCancelled, QString::fromLatin1(kCancelledText)));
        return;
    }
    if (!hasSupportedUrl()) {
        finish(
            HttpError::urlError(HttpError::kUnsupportedURL, QString::fromLatin1(kUnsupportedText)));
        return;
    }
    if (!hasPlainHeaders()) {
        finish(HttpError::urlError(HttpError::kBadURL, QString::fromLatin1(kUnsafeHeadersText)));
        return;
    }
    // Redirects change these working copies; m_request stays as the caller gave it.
    m_url = m_request.url;
    m_method = m_request.method.isEmpty() ? QByteArray("GET") : m_request.method.toUpper();
    m_headers = m_request.headers;
    m_body = m_request.body;
    // Started once here and not in sendHop(), so redirects and the resend all draw on the same
    // allowance.
    if (m_request.deadline > 0)
        m_deadlineTimer->start(scaledMilliseconds(m_request.deadline));
    sendHop();
    touch();
    if (StartupTrace::isEnabled())
        StartupTrace::mark(("request sent: " + m_request.url.path().toUtf8()).constData());
}

bool HttpTask::hasSupportedUrl() const {
    const QString scheme = m_request.url.scheme().toLower();
    return m_request.url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool HttpTask::hasPlainHeaders() const {
    // A space would end the method early in the request line. An empty method passes and becomes
    // GET.
    if (!isPlain(m_request.method) || m_request.method.contains(' '))
        return false;
    // A colon would shift the border between name and value: the name "A:B" with the value "c"
    // would be read as the field "A" holding "B: c". An empty value is allowed.
    for (const auto &[name, value] : m_request.headers)
        if (name.trimmed().isEmpty() || name.contains(':') || !isPlain(name) || !isPlain(value))
            return false;
    return true;
}

// Sends the current hop from m_method, m_url, m_headers and m_body. It overwrites m_transfer, so
// an earlier transfer must have gone through releaseTransfer() first.
void HttpTask::sendHop(bool freshConnection) {
    // A request that must not go twice never rides a kept connection, on which libcurl would
    // send it again if the server had closed it meanwhile.
    m_transfer = m_network->open({m_method, m_url, m_headers, m_body, m_request.readErrorBody,
                                  freshConnection || !isIdempotent(m_method)});
    // Signals from the network thread are queued and may arrive after their transfer was released.
    // Each connection keeps its own hop number: the first transfer has 1, its release makes m_hop
    // 2 and the next hop takes 3, so a late signal carrying 1 is ignored.
    const int hop = ++m_hop;
    m_bodyBytes = 0;
    m_announced = -1;
    connect(m_transfer, &HttpTransfer::progressed, this, [this, hop] {
        if (hop == m_hop && !m_finished)
            touch();
    });
    connect(m_transfer, &HttpTransfer::headReceived, this, [this, hop](const HttpHead &head) {
        if (hop == m_hop)
            onHead(head);
    });
    connect(m_transfer, &HttpTransfer::bodyReceived, this, [this, hop](const QByteArray &chunk) {
        if (hop == m_hop)
            onBody(chunk);
    });
    connect(m_transfer, &HttpTransfer::ended, this, [this, hop](int code, const QString &text) {
        if (hop == m_hop)
            onTransferEnded(code, text);
    });
    m_network->start(m_transfer, m_request.budget);
}

void HttpTask::touch() {
    m_idleTimer->start(scaledMilliseconds(m_request.effectiveTimeout()));
}

bool HttpTask::exceedsBodyCap(qint64 bytes) {
    // A body of exactly the cap passes: with the default, 8388608 bytes are accepted and 8388609
    // fail. On true the request is finished and its transfer gone, so callers must return at once.
    if (m_request.maxBodyBytes <= 0 || bytes <= m_request.maxBodyBytes)
        return false;
    finish(HttpError::urlError(HttpError::kDataLengthExceedsMaximum,
                               QString::fromLatin1(kTooLargeText).arg(m_request.maxBodyBytes)));
    return true;
}

void HttpTask::onHead(const HttpHead &head) {
    // m_finishQueued means a cancellation is waiting to be reported; nothing else may finish the
    // request meanwhile.
    if (m_finished || m_finishQueued)
        return;
    touch();
    // A server that timed a kept connection out may say so with a 408 as it closes, which the
    // request crossed on its way: the server read none of it, so it goes once more.
    if (head.status == 408 && head.reusedConnection && !m_resent) {
        // Only once: a further 408 goes to the caller as the answer. The resend does not count as
        // a redirect.
        m_resent = true;
        releaseTransfer();
        sendHop(true);
        return;
    }
    if (followRedirect(head))
        return;
    // The status is the caller's to judge even when the body turns out too large (a probe
    // that asks for the status alone).
    m_response.statusCode = head.status;
    m_response.headers = head.headers;
    m_announced = head.announcedBytes;
    // An answer to HEAD may state the length of a body it does not send. Where no length is
    // announced, onBody() applies the cap to the bytes as they come.
    if (m_announced >= 0 && m_method != "HEAD" && exceedsBodyCap(m_announced))
        return;
    emit responseStarted(head.status);
}

bool HttpTask::followRedirect(const HttpHead &head) {
    if (!isRedirect(head.status))
        return false;
    // If several Location fields came, the last one counts.
    QByteArray location;
    for (const auto &[name, value] : head.headers)
        if (name.compare("Location", Qt::CaseInsensitive) == 0)
            location = value;
    if (location.isEmpty())
        return false; // an answer like any other
    const QUrl target = m_url.resolved(QUrl::fromEncoded(location.trimmed()));
    const QString scheme = target.scheme().toLower();
    const bool downgrade =
        m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        scheme == QLatin1String("http");
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || downgrade) {
        finish(HttpError::urlError(HttpError::kUnsupportedURL,
                                   QString::fromLatin1(kUnsafeRedirectText)));
        return true;
    }
    // Counted before the comparison: the fifth redirect is still followed, the sixth fails.
    if (++m_redirects > kMaxRedirects) {
        finish(HttpError::urlError(HttpError::kHTTPTooManyRedirects,
                                   QString::fromLatin1(kTooManyRedirectsText).arg(kMaxRedirects)));
        return true;
    }
    // As browsers do: after 303, and after 301 or 302 to a POST, the next hop is a GET.
    if (head.status == 303 || ((head.status == 301 || head.status == 302) && m_method == "POST")) {
        // HEAD stays HEAD, so that no body is fetched. Redirects outside this branch, such as 307
        // and 308, repeat the method and body.
        if (m_method != "HEAD")
            m_method = "GET";
        m_body.clear();
    }
    releaseTransfer();
    // This must run while m_url is still the old hop's. The fields are gone for the rest of the
    // request, even if a later redirect leads back to the first server.
    if (!isSameServer(m_url, target))
        m_headers.removeIf([](const auto &header) {
            return header.first.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                   header.first.compare("Cookie", Qt::CaseInsensitive) == 0;
        });
    m_url = target;
    sendHop();
    return true;
}

void HttpTask::onBody(const QByteArray &chunk) {
    if (m_finished || m_finishQueued)
        return;
    // The transfer pauses once too many delivered bytes are unreported, so each chunk is
    // acknowledged. It comes first because a failed cap check releases m_transfer.
    m_network->consumed(m_transfer, chunk.size());
    touch();
    m_bodyBytes += chunk.size();
    // The chunk that crosses the cap is neither collected nor emitted.
    if (exceedsBodyCap(m_bodyBytes))
        return;
    if (m_request.collectBody)
        m_response.body.append(chunk);
    emit dataReceived(chunk);
    if (!m_finished)
        emit downloadProgress(m_bodyBytes, m_announced);
}

void HttpTask::onIdleTimeout() {
    if (m_finished || m_finishQueued)
        return;
    finish(HttpError::urlError(HttpError::kTimedOut, QString::fromLatin1(kTimedOutText)));
}

void HttpTask::onDeadline() {
    if (m_finished || m_finishQueued)
        return;
    // The same error code as the idle time-out; only the text tells them apart.
    finish(HttpError::urlError(HttpError::kTimedOut, QString::fromLatin1(kDeadlineText)));
}

// A failed answer's status was no answer: a transport error carries none.
void HttpTask::onTransferEnded(int errorCode, const QString &text) {
    if (m_finished || m_finishQueued)
        return;
    // An end without a transport error finishes without one whatever the status, so a 404 is
    // reported this way too.
    if (errorCode == 0) {
        finish({});
        return;
    }
    finish(HttpError::urlError(errorCode, text));
}

void HttpTask::releaseTransfer() {
    if (!m_transfer)
        return;
    // Makes signals of this transfer that are already queued stale.
    ++m_hop;
    m_network->release(m_transfer);
    m_transfer = nullptr;
}

void HttpTask::cancel() {
    // Only the first call acts.
    if (m_cancelRequested.exchange(true))
        return;
    // The timers and the transfer pointer belong to the task's thread, so a call from another
    // thread is queued there.
    if (QThread::currentThread() == thread())
        cancelOnOwnThread();
    else
        QMetaObject::invokeMethod(
            this, [this] { cancelOnOwnThread(); }, Qt::QueuedConnection);
}

void HttpTask::cancelOnOwnThread() {
    if (m_finished || m_finishQueued || !m_started)
        return; // not yet begun: begin() reports the cancellation
    // Traffic and timers stop now, while the report waits for the event loop; the flag turns away
    // whatever arrives in between.
    m_finishQueued = true;
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    releaseTransfer();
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
    // Set before anything is emitted, so that a receiver calling back into the task finds it
    // finished.
    m_finished = true;
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    releaseTransfer();
    m_response.error = error;
    if (error.code == HttpError::kDataLengthExceedsMaximum)
        m_response.body.clear(); // what came is no answer; let it go now
    // After other errors, such as a time-out, the part of the body already collected stays in the
    // response, so receivers must look at the error first.
    if (error.isError() && error.code != HttpError::kBadServerResponse)
        m_response.headers.clear();
    emit finished(m_response);
    // Moved out of the member, so that what the completion holds is let go when this block ends
    // and not with the task.
    if (auto completion = std::move(m_completion))
        completion(m_response);
    // Deferred because callers further up, such as onHead() or a timer's slot, are still running
    // in this object.
    deleteLater();
}
