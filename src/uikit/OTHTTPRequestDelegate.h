// What an OTHTTPRequest tells its delegate. The two required callbacks are pure; the
// optional ones do nothing unless overridden. A delegate that is a QObject is dropped
// by the request when it is destroyed; any other delegate must outlive the request.
#pragma once

#include "platform/HttpError.h"
#include "platform/HttpResponse.h"

#include <QByteArray>

class OTHTTPRequest;

class OTHTTPRequestDelegate {
public:
    virtual ~OTHTTPRequestDelegate() = default;
    virtual void otHTTPRequestFinished(OTHTTPRequest *request) = 0;
    virtual void otHTTPRequestFailed(OTHTTPRequest *request, const HttpError &error) = 0;
    virtual void otHTTPRequestDidReceiveResponse(OTHTTPRequest *, const HttpResponse &) {}
    virtual void otHTTPRequestDataUpdated(OTHTTPRequest *, const QByteArray & /*chunk*/) {}
    virtual void otHTTPRequestDataUpdatedTotalData(OTHTTPRequest *, const QByteArray & /*chunk*/,
                                                   const QByteArray & /*totalData*/) {}
};
