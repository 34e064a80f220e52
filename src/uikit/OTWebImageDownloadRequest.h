// One picture load: from the process-wide picture cache when the URL is there, otherwise from
// the network at low priority; decoded on a worker thread either way. Only a picture that
// decodes (PictureDecoder) is delivered or stored; anything else is a failure.
#pragma once

#include "uikit/OTHTTPRequest.h"
#include "uikit/OTWebImageDownloadRequestDelegate.h"

#include <QImage>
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

    // A picture still decoded from an earlier load is answered inside this call.
    void start();
    // Silent: the delegate hears nothing more.
    void cancel();

    QUrl URL() const { return m_url; }
    QString URLString() const { return m_urlString; }
    OTWebImageDownloadRequestDelegate *delegate() const;
    void setDelegate(OTWebImageDownloadRequestDelegate *delegate);
    OTHTTPRequest *request() const { return m_request; }
    // The picture the delivered bytes decoded to; null until the load succeeded.
    QImage image() const { return m_image; }

private:
    // An answer with an error status or no body fails; other bytes are decoded aside.
    void otHTTPRequestFinished(OTHTTPRequest *request) override;
    void otHTTPRequestFailed(OTHTTPRequest *request, const HttpError &error) override;
    void otHTTPRequestDataUpdatedTotalData(OTHTTPRequest *request, const QByteArray &chunk,
                                           const QByteArray &totalData) override;
    // Whether the picture cache has bytes for the URL, which then decode aside; a file that
    // does not decode is removed and the picture downloaded.
    bool serveFromCache(OTWebImageDownloadRequestDelegate *delegate);
    void cacheDecoded(const QByteArray &bytes, const QImage &image);
    void download();
    // Delivers and stores a download that decoded; bytes that are no picture the client shows
    // fail and store nothing.
    void downloadDecoded(const QByteArray &bytes, const QImage &image);

    QUrl m_url;
    QString m_urlString;
    OTHTTPRequest *m_request = nullptr;
    OTWebImageDownloadRequestDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QImage m_image;
    // Counts the bytes sent to decoding (answers, cached files) and the cancels: decoded bytes
    // are delivered only while no cancel or later bytes came after them.
    quint64 m_decodeTicket = 0;
};
