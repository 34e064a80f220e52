#include "platform/HttpTransfer.h"

#include "platform/HttpContentDecoder.h"
#include "platform/HttpError.h"
#include "platform/HttpLane.h"
#include "platform/HttpSession.h"

namespace {

// What libcurl reads from a socket at a time: the most it holds for a transfer paused.
constexpr long kReadBufferBytes = 64 * 1024;
constexpr char kUserAgent[] = "Mozilla/5.0";

constexpr char kHeadTooLargeText[] = "The answer's headers are larger than %1 bytes.";
constexpr char kBadPackingText[] = "The answer's compressed body does not unpack.";
constexpr char kNoHeadText[] = "The connection closed before the answer's headers.";
constexpr char kBadLengthText[] = "The answer's length is not one number.";
constexpr char kBadTransferText[] =
    "The answer's transfer coding is not chunked alone, or comes with HTTP/1.0.";

// What a callback returns to stop the transfer: anything but the size it was given.
size_t stopping(size_t size) {
    return size == 0 ? 1 : 0;
}

bool hasHeader(const HttpHeaderList &headers, const QByteArray &name) {
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The comma-separated elements of every field `name`, trimmed, in order: one field may be
// sent as several lines.
QList<QByteArray> listOf(const HttpHeaderList &headers, const QByteArray &name) {
    QList<QByteArray> elements;
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            for (const QByteArray &element : value.split(','))
                elements.append(element.trimmed());
    return elements;
}

// Content-Length: one number, or the same number listed again; -1 when absent, -2 when
// malformed or conflicting.
qint64 contentLengthOf(const HttpHeaderList &headers) {
    qint64 length = -1;
    for (const QByteArray &element : listOf(headers, "Content-Length")) {
        bool ok = !element.isEmpty();
        for (const char c : element)
            ok = ok && c >= '0' && c <= '9';
        const qint64 number = ok ? element.toLongLong(&ok) : -1;
        if (!ok || (length >= 0 && number != length))
            return -2;
        length = number;
    }
    return length;
}

int errorCodeFor(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return HttpError::kBadURL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpError::kCannotFindHost;
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        return HttpError::kCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_SSL_ENGINE_INITFAILED:
        return HttpError::kSecureConnectionFailed;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
        return HttpError::kNetworkConnectionLost;
    // An HTTP/0.9 answer (no status line), a malformed head, trailer or frame, a header line
    // longer than libcurl takes.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_OUT_OF_MEMORY:
        return HttpError::kBadServerResponse;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError::kDataLengthExceedsMaximum;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError::kHTTPTooManyRedirects;
    default:
        return HttpError::kUnknown;
    }
}

} // namespace

HttpTransfer::HttpTransfer(Request request) : m_request(std::move(request)) {}

HttpTransfer::~HttpTransfer() {
    abort();
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headerList);
    curl_slist_free_all(m_resolveList);
    delete[] m_errorText;
}

void HttpTransfer::start(HttpLane *lane) {
    if (m_aborted || m_state != State::Idle)
        return;
    m_lane = lane;
    m_easy = curl_easy_init();
    m_resolveList = HttpSession::configure(m_easy);
    m_errorText = new char[CURL_ERROR_SIZE]();
    CURL *e = m_easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A name still being looked up when the exchange is dropped (a cancel, the quit) is left
    // to its resolver thread: the network thread never waits for the system's resolver.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    // The path as servers expect it: "//a/./b" goes as "/a/b", as the roads' joined addresses
    // have always been sent.
    QUrl::FormattingOptions format =
        QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (!m_request.url.path().isEmpty())
        format |= QUrl::NormalizePathSegments;
    const QByteArray url = m_request.url.toEncoded(format);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::onBodyBytes);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // The body comes as sent: unpacked here a step at a time within the read limit, which
    // libcurl's own unpacking, going on while a transfer is paused, would not keep.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (m_request.freshConnection)
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

    const QByteArray method = m_request.method.isEmpty() ? QByteArray("GET") : m_request.method;
    const QByteArray &body = m_request.body;
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && body.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method == "POST" || method == "PUT" || method == "PATCH" || !body.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.constData());
        }
    }

    const HttpHeaderList &headers = m_request.headers;
    for (const auto &[name, value] : headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue; // libcurl's to say
        // "Name;" is how libcurl sends a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    if (!hasHeader(headers, "Accept-Encoding")) {
        const QByteArray line = "Accept-Encoding: " + HttpContentDecoder::acceptedCodings();
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    if (!hasHeader(headers, "Accept-Language")) {
        const QByteArray line = "Accept-Language: " + HttpSession::acceptLanguage();
        m_headerList = curl_slist_append(m_headerList, line.constData());
    }
    if (!hasHeader(headers, "User-Agent"))
        curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    // No form type the caller did not name, and the body at once, not after a wait for a
    // 100 Continue.
    if (!hasHeader(headers, "Content-Type"))
        m_headerList = curl_slist_append(m_headerList, "Content-Type:");
    if (!hasHeader(headers, "Expect"))
        m_headerList = curl_slist_append(m_headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headerList);

    m_state = State::Head;
    lane->add(this);
}

size_t HttpTransfer::onHeaderLine(char *data, size_t size, size_t count, void *self) {
    return static_cast<HttpTransfer *>(self)->headerLine(QByteArray(data, qsizetype(size * count)));
}

size_t HttpTransfer::onBodyBytes(char *data, size_t size, size_t count, void *self) {
    return static_cast<HttpTransfer *>(self)->bodyBytes(data, size * count);
}

int HttpTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto *transfer = static_cast<HttpTransfer *>(self);
    if (sent > transfer->m_sent) {
        transfer->m_sent = sent;
        transfer->m_progress = true;
    }
    return 0;
}

size_t HttpTransfer::headerLine(const QByteArray &line) {
    if (m_aborted || m_state == State::Done)
        return 0;
    m_headBytes += line.size();
    if (m_headBytes > kMaxHeadBytes) {
        fail(HttpError::kBadServerResponse,
             QString::fromLatin1(kHeadTooLargeText).arg(kMaxHeadBytes));
        return 0;
    }
    m_progress = true;
    if (m_state == State::Body)
        return size_t(line.size()); // a trailer, counted with the head
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    if (text.startsWith("HTTP/")) {
        m_headers.clear(); // an answer begins (after an interim one, or a proxy's)
        m_http10 = text.startsWith("HTTP/1.0");
        return size_t(line.size());
    }
    if (!text.isEmpty()) {
        if (text.startsWith(' ') || text.startsWith('\t')) {
            // A folded line goes on the field before it, after a space; before the first
            // field it belongs to nothing and is passed over.
            if (!m_headers.isEmpty())
                m_headers.last().second += ' ' + text.trimmed();
        } else if (const qsizetype colon = text.indexOf(':'); colon > 0) {
            m_headers.append({text.left(colon).trimmed(), text.mid(colon + 1).trimmed()});
        }
        return size_t(line.size());
    }

    // The empty line: a head is whole. An interim answer (100 Continue) is passed over.
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
        m_headers.clear();
        return size_t(line.size());
    }
    long connects = 0;
    curl_easy_getinfo(m_easy, CURLINFO_NUM_CONNECTS, &connects);
    const bool isHead = m_request.method == "HEAD";
    // An error answer on a road that judges it by its status: its body, perhaps one that never
    // ends, is not read, and its connection, the body still on it, is not kept.
    const bool errorEndsAtHead = !m_request.readErrorBody && (status < 200 || status > 299);
    const bool hasBody = !isHead && status != 204 && status != 304 && !errorEndsAtHead;
    QByteArray encoding;
    for (const auto &[name, value] : std::as_const(m_headers))
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0)
            encoding = value;
    const auto coding =
        hasBody ? HttpContentDecoder::codingOf(encoding) : HttpContentDecoder::Coding::Identity;
    if (coding != HttpContentDecoder::Coding::Identity)
        m_decoder = std::make_unique<HttpContentDecoder>(coding);

    // Framing libcurl would read leniently (RFC 9112, 6.1 and 6.3): chunked is the only transfer
    // coding the client takes, never from HTTP/1.0; a length is one number.
    const QList<QByteArray> transferCodings = listOf(m_headers, "Transfer-Encoding");
    const qint64 length = contentLengthOf(m_headers);
    if (hasBody && !transferCodings.isEmpty() &&
        (m_http10 || transferCodings.size() != 1 ||
         transferCodings.first().compare("chunked", Qt::CaseInsensitive) != 0)) {
        fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadTransferText));
        return 0;
    }
    if (hasBody && transferCodings.isEmpty() && length == -2) {
        fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadLengthText));
        return 0;
    }

    HttpHead head;
    head.status = int(status);
    head.headers = m_headers;
    head.reusedConnection = connects == 0;
    if (hasBody && !m_decoder && transferCodings.isEmpty())
        head.announcedBytes = length;
    m_head = head;
    m_state = State::Body;
    if (errorEndsAtHead) {
        m_state = State::Done;
        m_end = std::make_pair(0, QString());
        return 0; // libcurl stops here and drops the connection
    }
    return size_t(line.size());
}

size_t HttpTransfer::bodyBytes(const char *data, size_t size) {
    if (m_aborted || m_state != State::Body)
        return stopping(size);
    if (m_unread >= kReadLimit) {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE; // libcurl keeps these bytes and reads no more
    }
    if (m_decoder) {
        m_decoder->append(QByteArray(data, qsizetype(size)));
        if (!unpack())
            return stopping(size);
    } else {
        m_out.append(data, qsizetype(size));
        m_unread += qint64(size);
    }
    return size;
}

bool HttpTransfer::unpack() {
    while (m_decoder && m_decoder->hasWork() && m_unread < kReadLimit) {
        QByteArray out;
        const bool unpacked = m_decoder->step(out);
        // What unpacked before a fault goes on first.
        m_unread += out.size();
        m_out += out;
        if (!unpacked) {
            fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadPackingText));
            return false;
        }
    }
    return true;
}

void HttpTransfer::curlEnded(int curlCode) {
    m_curlEnded = true;
    if (m_state == State::Done)
        return; // failed or ended at its head already
    const auto code = CURLcode(curlCode);
    if (code != CURLE_OK) {
        const QString text = m_errorText && m_errorText[0]
                                 ? QString::fromLocal8Bit(m_errorText)
                                 : QString::fromLatin1(curl_easy_strerror(code));
        fail(errorCodeFor(code), text);
        return;
    }
    if (m_state != State::Body) {
        fail(HttpError::kNetworkConnectionLost, QString::fromLatin1(kNoHeadText));
        return;
    }
    if (m_decoder)
        m_decoder->endInput();
    completeWhenDrained();
}

void HttpTransfer::completeWhenDrained() {
    if (m_state != State::Body || !m_curlEnded)
        return;
    if (m_decoder) {
        if (!unpack() || m_decoder->hasWork())
            return; // failed, or more to unpack once the consumer has room
        if (!m_decoder->isWhole()) {
            fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadPackingText));
            return;
        }
    }
    m_state = State::Done;
    m_decoder.reset();
    m_end = std::make_pair(0, QString());
}

void HttpTransfer::consumed(qint64 bytes) {
    if (m_aborted)
        return;
    m_unread = qMax<qint64>(0, m_unread - bytes);
    if (m_state == State::Body) {
        if (unpack())
            completeWhenDrained();
        if (m_state == State::Done && m_inLane) {
            m_lane->takeOut(this); // it failed as it unpacked: libcurl reads no more of it
        } else if (m_paused && m_unread < kReadLimit && m_inLane) {
            m_paused = false;
            // libcurl hands over the bytes it kept at once, from inside this call.
            const CURLcode resumed = curl_easy_pause(m_easy, CURLPAUSE_CONT);
            if (resumed != CURLE_OK)
                fail(errorCodeFor(resumed), QString::fromLatin1(curl_easy_strerror(resumed)));
            if (m_state == State::Done && m_inLane)
                m_lane->takeOut(this);
        }
    }
    if (m_lane)
        m_lane->settle();
}

void HttpTransfer::fail(int code, const QString &text) {
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_decoder.reset();
    m_end = std::make_pair(code, text);
}

bool HttpTransfer::hasDelivery() const {
    return m_progress || m_head || !m_out.isEmpty() || m_end;
}

void HttpTransfer::deliver() {
    if (m_aborted)
        return;
    if (m_progress) {
        m_progress = false;
        emit progressed();
    }
    if (m_head) {
        const HttpHead head = *m_head;
        m_head.reset();
        emit headReceived(head);
    }
    if (!m_out.isEmpty()) {
        QByteArray out;
        out.swap(m_out);
        emit bodyReceived(out);
    }
    if (m_end) {
        const auto [code, text] = *m_end;
        m_end.reset();
        emit ended(code, text);
    }
}

void HttpTransfer::abort() {
    if (m_aborted)
        return;
    m_aborted = true;
    m_decoder.reset();
    if (m_lane)
        m_lane->forget(this);
}
