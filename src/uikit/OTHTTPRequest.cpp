/*
 * Runs one HTTP task at a time and passes its signals on to a delegate. start() opens a connection
 * under a new generation number, and each step then goes through deliver(), which runs it at once
 * or hands it to the scheduler. drop() raises the number, so steps still queued for an ended
 * connection do nothing. The remaining methods turn the collected bytes into text and handle URL
 * escaping and query pairs.
 */
#include "uikit/OTHTTPRequest.h"

#include "platform/HttpClient.h"
#include "uikit/DefaultModeScheduler.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>

namespace {

// Escaped on top of what URL encoding escapes anyway.
const char *const kExtraReserved = "!*'\"();:@&=+$,/?%#[] ";

} // namespace

OTHTTPRequest::OTHTTPRequest(const HttpRequest &request, QObject *parent)
    : QObject(parent), m_request(request) {}

OTHTTPRequest::~OTHTTPRequest() {
    cancel();
}

OTHTTPRequestDelegate *OTHTTPRequest::delegate() const {
    // The QPointer clears itself when a QObject delegate is destroyed, while m_delegate would
    // still hold the old address.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr; // gone
    return m_delegate;
}

void OTHTTPRequest::setDelegate(OTHTTPRequestDelegate *delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    // Tells a delegate that never was a QObject from one that has been destroyed; m_delegateObject
    // is null in both cases.
    m_delegateIsObject = m_delegateObject != nullptr;
}

void OTHTTPRequest::start() {
    auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Queued to the thread this object lives in, and discarded if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { start(); }, Qt::QueuedConnection);
        return;
    }
    // Stays set after a successful finish too, so another start() does nothing until cancel() or a
    // failure has reset it.
    if (m_hasConnection)
        return;
    m_hasConnection = true;
    // Empty but set: onData() appends through it, and an unset value means there is no connection.
    m_data = QByteArray();
    const quint64 generation = ++m_generation;
    deliver(generation, [this, generation] { begin(generation); });
}

void OTHTTPRequest::deliver(quint64 generation, std::function<void()> step) {
    if (!m_isLowPriority) {
        step();
        return;
    }
    DefaultModeScheduler::shared().perform(this, 0, [this, generation, step] {
        // Checked when the step runs, not when it is queued: a step queued under generation 1 is
        // skipped once a cancel has made it 2.
        if (m_generation == generation && m_hasConnection)
            step();
    });
}

void OTHTTPRequest::begin(quint64 generation) {
    HttpRequest request = m_request;
    request.collectBody = false; // the bytes are kept once, in m_data
    m_task = HttpClient::shared().start(request);
    connect(m_task, &HttpTask::responseStarted, this, [this, generation](int status) {
        deliver(generation, [this, generation, status] { onResponseStarted(generation, status); });
    });
    connect(m_task, &HttpTask::dataReceived, this, [this, generation](const QByteArray &chunk) {
        deliver(generation, [this, generation, chunk] { onData(generation, chunk); });
    });
    connect(m_task, &HttpTask::finished, this, [this, generation](const HttpResponse &response) {
        // Cleared before the delivery, which may wait; a cancel() in between then works through
        // the generation alone.
        m_task = nullptr;
        deliver(generation, [this, generation, response] { onFinished(generation, response); });
    });
}

void OTHTTPRequest::onResponseStarted(quint64, int status) {
    HttpResponse response;
    // Only the URL and status are filled in at this point; onFinished() replaces this with the
    // full response.
    response.url = m_request.url;
    response.statusCode = status;
    m_response = response;
    if (auto *d = delegate())
        d->otHTTPRequestDidReceiveResponse(this, response);
}

void OTHTTPRequest::onData(quint64 generation, const QByteArray &chunk) {
    m_data->append(chunk);
    if (auto *d = delegate())
        d->otHTTPRequestDataUpdated(this, chunk);
    // The delegate may have cancelled us.
    if (m_generation != generation || !m_data)
        return;
    if (auto *d = delegate())
        d->otHTTPRequestDataUpdatedTotalData(this, chunk, *m_data);
}

void OTHTTPRequest::onFinished(quint64, const HttpResponse &response) {
    if (response.error) {
        // Told before drop(), so the delegate can still read the partial data; a start() from
        // inside this callback is ignored because m_hasConnection is still set.
        if (auto *d = delegate())
            d->otHTTPRequestFailed(this, response.error);
        drop();
        return;
    }
    HttpResponse full = response;
    full.body.clear(); // the bytes live in responseData
    m_response = full;
    if (auto *d = delegate())
        d->otHTTPRequestFinished(this);
}

void OTHTTPRequest::cancel() {
    drop();
}

void OTHTTPRequest::drop() {
    ++m_generation;
    if (m_task) {
        // Disconnected first, so nothing the task emits while being cancelled comes back here.
        m_task->disconnect(this);
        m_task->cancel();
    }
    m_task = nullptr;
    m_hasConnection = false;
    m_data.reset();
    m_response.reset();
}

std::optional<QString> OTHTTPRequest::responseString() const {
    if (!m_data)
        return std::nullopt;
    if (m_response) {
        const QByteArray type = m_response->header("Content-Type");
        // Searched in a lowercase copy, but cut from the original; lowercasing keeps the length,
        // so the offset fits both. With `text/html; charset="GBK"; x=1` the cut after the 8
        // characters of "charset=" gives `"GBK"; x=1`, then `"GBK"`, then `GBK`.
        const int at = type.toLower().indexOf("charset=");
        if (at >= 0) {
            QByteArray charset = type.mid(at + 8).trimmed();
            const int end = charset.indexOf(';');
            if (end >= 0)
                charset.truncate(end);
            charset = charset.trimmed();
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
            QStringDecoder decoder(charset.constData());
            // A charset name the decoder doesn't know falls through to UTF-8.
            if (decoder.isValid())
                return decoder.decode(*m_data);
        }
    }
    return responseUTF8String();
}

std::optional<QString> OTHTTPRequest::responseUTF8String() const {
    if (!m_data)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*m_data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString OTHTTPRequest::urlEncode(const QString &text) {
    // The encoded text is pure ASCII, so Latin-1 loses nothing: "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, {}, kExtraReserved));
}

QString OTHTTPRequest::urlDecode(const QString &text) {
    // Only percent escapes are undone; a "+" stays a plus sign.
    return QUrl::fromPercentEncoding(text.toUtf8());
}

std::optional<QVariantMap> OTHTTPRequest::parseGetParamsFromURLString(const QString &urlString) {
    const qsizetype question = urlString.indexOf('?');
    if (urlString.isNull() || question < 0)
        return std::nullopt;
    QVariantMap params;
    const QStringList pieces = urlString.mid(question + 1).split('&');
    for (const QString &piece : pieces) {
        // Split at the first "=" only, and pieces without one are skipped: "?a=1&b&a=2=3" gives
        // just a = "2=3".
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            continue;
        params.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return params;
}
