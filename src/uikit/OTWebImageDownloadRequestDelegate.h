// What a picture load tells its delegate. A delegate that is a QObject is dropped by the
// load when it is destroyed; any other delegate must outlive the load.
#pragma once

#include "platform/HttpError.h"

#include <QByteArray>

class OTWebImageDownloadRequest;

class OTWebImageDownloadRequestDelegate {
public:
    virtual ~OTWebImageDownloadRequestDelegate() = default;
    virtual void otWebImageDownloadRequestDownloadSuccessed(OTWebImageDownloadRequest *request,
                                                            const QByteArray &data,
                                                            bool isFromCache) = 0;
    virtual void otWebImageDownloadRequestFailed(OTWebImageDownloadRequest *request,
                                                 const HttpError &error) = 0;
    // All bytes received so far, after each chunk.
    virtual void otWebImageDownloadRequestImageDataUpdated(OTWebImageDownloadRequest *,
                                                           const QByteArray &) {}
};
