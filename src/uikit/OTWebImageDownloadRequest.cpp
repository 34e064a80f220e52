#include "uikit/OTWebImageDownloadRequest.h"

#include "BaseKit/utils/OTFileCacheManager.h"
#include "uikit/PictureDecoder.h"

#include <QFileInfo>

namespace {
const char *const kBadAnswerText = "The picture answer had status %1 and %2 bytes.";
const char *const kNoPictureText = "The picture answer of %1 bytes is no picture the client shows.";
} // namespace

std::unique_ptr<OTWebImageDownloadRequest>
OTWebImageDownloadRequest::requestWithURL(const QUrl &url) {
    return std::make_unique<OTWebImageDownloadRequest>(url);
}

OTWebImageDownloadRequest::OTWebImageDownloadRequest(const QUrl &url, QObject *parent)
    : QObject(parent), m_url(url),
      m_urlString(url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded)) {}

OTWebImageDownloadRequest::~OTWebImageDownloadRequest() {
    cancel();
}

OTFileCacheManager &OTWebImageDownloadRequest::fileCacheManagerInstance() {
    static OTFileCacheManager *cache = new OTFileCacheManager(
        OTFileCacheManager::defaultCachePath() + '/' + kPictureCacheFolderName);
    return *cache;
}

OTWebImageDownloadRequestDelegate *OTWebImageDownloadRequest::delegate() const {
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void OTWebImageDownloadRequest::setDelegate(OTWebImageDownloadRequestDelegate *delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

bool OTWebImageDownloadRequest::serveFromCache(OTWebImageDownloadRequestDelegate *delegate) {
    OTFileCacheManager &cache = fileCacheManagerInstance();
    if (!cache.cacheDataExistForKey(m_urlString))
        return false;
    // A file larger than any answer the road takes was never stored by it: not even read.
    std::optional<QByteArray> bytes;
    if (QFileInfo(cache.pathForKey(m_urlString)).size() <= kMaxPictureBytes)
        bytes = cache.dataForKey(m_urlString);
    if (!bytes) {
        cache.removeDataForKey(m_urlString);
        return false;
    }
    // A picture still decoded from an earlier load is answered at once, inside start().
    if (const QImage known = PictureDecoder::decoded(*bytes); !known.isNull()) {
        m_image = known;
        delegate->otWebImageDownloadRequestDownloadSuccessed(this, *bytes, true);
        return true;
    }
    // Any other is decoded off the main thread, like a download: whatever the file holds,
    // the main thread goes on meanwhile.
    const quint64 ticket = ++m_decodeTicket;
    PictureDecoder::decodeAside(*bytes, this, [this, ticket, bytes = *bytes](const QImage &image) {
        if (ticket == m_decodeTicket)
            cacheDecoded(bytes, image);
    });
    return true;
}

void OTWebImageDownloadRequest::cacheDecoded(const QByteArray &bytes, const QImage &image) {
    if (image.isNull()) {
        // Stored by an older client (a compressed or vector picture, one too large) or
        // damaged: it would fail again at every start until it expired.
        fileCacheManagerInstance().removeDataForKey(m_urlString);
        if (delegate())
            download();
        return;
    }
    auto *d = delegate();
    if (!d)
        return;
    m_image = image;
    d->otWebImageDownloadRequestDownloadSuccessed(this, bytes, true);
}

void OTWebImageDownloadRequest::start() {
    if (auto *d = delegate(); d && serveFromCache(d))
        return;
    download();
}

void OTWebImageDownloadRequest::download() {
    if (!m_request) {
        HttpRequest request; // the platform's default time-out and cache policy
        request.url = m_url;
        request.maxBodyBytes = kMaxPictureBytes;
        request.readErrorBody = false; // an error page is no picture
        request.deadline = kPictureDeadline;
        m_request = new OTHTTPRequest(request, this);
        m_request->setDelegate(this);
    }
    m_request->start();
}

void OTWebImageDownloadRequest::cancel() {
    ++m_decodeTicket;
    if (m_request)
        m_request->cancel();
}

void OTWebImageDownloadRequest::otHTTPRequestFinished(OTHTTPRequest *request) {
    const QByteArray bytes = request->responseData().value_or(QByteArray());
    const int status = request->responseStatusCode();
    // An error page or an empty answer is no picture: keep nothing of it.
    if (status < 200 || status > 299 || bytes.isEmpty()) {
        HttpError error =
            HttpError::urlError(HttpError::kBadServerResponse,
                                QString::fromLatin1(kBadAnswerText).arg(status).arg(bytes.size()));
        error.statusCode = status;
        if (auto *d = delegate())
            d->otWebImageDownloadRequestFailed(this, error);
        return;
    }
    if (!delegate())
        return;
    // Off the main thread: the first screen's pictures decode side by side while it goes on.
    const quint64 ticket = ++m_decodeTicket;
    PictureDecoder::decodeAside(bytes, this, [this, ticket, bytes](const QImage &image) {
        if (ticket == m_decodeTicket)
            downloadDecoded(bytes, image);
    });
}

void OTWebImageDownloadRequest::downloadDecoded(const QByteArray &bytes, const QImage &image) {
    auto *d = delegate();
    if (!d)
        return;
    if (image.isNull()) {
        HttpError error = HttpError::urlError(
            HttpError::kBadServerResponse, QString::fromLatin1(kNoPictureText).arg(bytes.size()));
        error.statusCode = m_request ? m_request->responseStatusCode() : 0;
        d->otWebImageDownloadRequestFailed(this, error);
        return;
    }
    m_image = image;
    const QString key = m_urlString;
    d->otWebImageDownloadRequestDownloadSuccessed(this, bytes, false);
    fileCacheManagerInstance().storeData(bytes, key);
}

void OTWebImageDownloadRequest::otHTTPRequestFailed(OTHTTPRequest *, const HttpError &error) {
    if (auto *d = delegate())
        d->otWebImageDownloadRequestFailed(this, error);
}

void OTWebImageDownloadRequest::otHTTPRequestDataUpdatedTotalData(OTHTTPRequest *,
                                                                  const QByteArray &,
                                                                  const QByteArray &totalData) {
    if (auto *d = delegate())
        d->otWebImageDownloadRequestImageDataUpdated(this, totalData);
}
