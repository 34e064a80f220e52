#include "uikit/OTWebImageDownloadRequest.h"

#include "BaseKit/utils/OTFileCacheManager.h"

namespace {
const char *const kBadAnswerText = "The picture answer had status %1 and %2 bytes.";
}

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

void OTWebImageDownloadRequest::start() {
    OTFileCacheManager &cache = fileCacheManagerInstance();
    if (auto *d = delegate(); d && cache.cacheDataExistForKey(m_urlString)) {
        const std::optional<QByteArray> bytes = cache.dataForKey(m_urlString);
        if (bytes && !bytes->isEmpty()) {
            d->otWebImageDownloadRequestDownloadSuccessed(this, *bytes, true);
            return;
        }
    }
    if (!m_request) {
        HttpRequest request; // the platform's default time-out and cache policy
        request.url = m_url;
        request.maxBodyBytes = kMaxPictureBytes;
        request.deadline = kPictureDeadline;
        m_request = new OTHTTPRequest(request, this);
        m_request->setDelegate(this);
    }
    m_request->start();
}

void OTWebImageDownloadRequest::cancel() {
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
    auto *d = delegate();
    if (!d)
        return;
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
