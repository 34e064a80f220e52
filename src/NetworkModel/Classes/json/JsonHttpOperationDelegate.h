// The receiver of an API operation's answer. A delegate is a QObject that also derives from
// this interface; the operation holds it weakly and calls it on the main thread only.
#pragma once

#include "platform/HttpError.h"

#include <QVariant>

class JsonHttpOperation;

class JsonHttpOperationDelegate {
public:
    virtual ~JsonHttpOperationDelegate() = default;
    // `object`: a mapped envelope (ArchivablePtr), the raw body (QByteArray) or nothing.
    virtual void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                       const HttpError &error) = 0;
};
