// One picture load: from the process-wide picture cache when the URL is there (answered
// inside `start`), otherwise from the network at low priority, storing what arrived. An
// answer with an error status or no body is a failure and is not stored.
#pragma once

#include "uikit/OTHTTPRequest.h"
#include "uikit/OTWebImageDownloadRequestDelegate.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class OTFileCacheManager;

class OTWebImageDownloadRequest : public QObject, private OTHTTPRequestDelegate {
    Q_OBJECT
public:
    static constexpr const char *kPictureCacheFolderName = "OTImageWebCache";
    // The most a picture's answer may be and take; past either the load fails like a lost
    // connection and nothing is stored.
    static constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr double kPictureDeadline = 120.0;

    static std::unique_ptr<OTWebImageDownloadRequest> requestWithURL(const QUrl &url);
    // initWithURL
    explicit OTWebImageDownloadRequest(const QUrl &url, QObject *parent = nullptr);
    ~OTWebImageDownloadRequest() override;

    // The picture cache of the process, created on first use.
    static OTFileCacheManager &fileCacheManagerInstance();

    void start();
    // Silent: the delegate hears nothing more.
    void cancel();

    QUrl URL() const { return m_url; }
    QString URLString() const { return m_urlString; }
    OTWebImageDownloadRequestDelegate *delegate() const;
    void setDelegate(OTWebImageDownloadRequestDelegate *delegate);
    OTHTTPRequest *request() const { return m_request; }

private:
    void otHTTPRequestFinished(OTHTTPRequest *request) override;
    void otHTTPRequestFailed(OTHTTPRequest *request, const HttpError &error) override;
    void otHTTPRequestDataUpdatedTotalData(OTHTTPRequest *request, const QByteArray &chunk,
                                           const QByteArray &totalData) override;

    QUrl m_url;
    QString m_urlString;
    OTHTTPRequest *m_request = nullptr;
    OTWebImageDownloadRequestDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};
