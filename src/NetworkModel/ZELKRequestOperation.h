// A request descriptor of the network module's request road: method, URL, parameters,
// headers, body, time-out, cache policy, how to decode the answer, and the two callbacks,
// which run on the main thread (a cached answer: on the sending thread, at once).
#pragma once

#include "NetworkModel/RequestSerializer.h"
#include "platform/HttpClient.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ModelClass;

class ZELKRequestOperation : public std::enable_shared_from_this<ZELKRequestOperation> {
public:
    enum ResponseType : qint32 { Raw = 0, Json = 1 };

    // (descriptor, result, parsed value). The result is the body (QByteArray) for a request
    // without a class, else the model (ArchivablePtr); the parsed value is given only for a
    // request without a class and a JSON response type.
    using SuccessBlock =
        std::function<void(ZELKRequestOperation &, const QVariant &, const QJsonValue &)>;
    using FailureBlock = std::function<void(ZELKRequestOperation &, const HttpError &)>;

    static std::shared_ptr<ZELKRequestOperation> create() {
        return std::make_shared<ZELKRequestOperation>();
    }

    void setCompletionBlock(SuccessBlock success, FailureBlock failure) {
        successBlock = std::move(success);
        failureBlock = std::move(failure);
    }
    // Sends this descriptor through the shared network module.
    void startOperation();

    // The exchange sent for this descriptor while it runs.
    QPointer<HttpTask> requestOperation;
    bool enableCache = false;
    bool exceptionEnable = false;
    bool useDefaultParams = false;
    // Blocks the sending thread until the exchange has ended. Refused on the main thread.
    bool useSync = false;
    QByteArray method;
    QString URLString;
    QVariantMap requestParams;
    QList<std::pair<QByteArray, QByteArray>> customRequestHeaders;
    std::optional<QByteArray> customHttpBody;
    quint32 cachePolicy = 0;
    double timeoutInterval = 0;
    const ModelClass *classType = nullptr;
    qint32 responseType = Raw;
    // Sent unchanged, every other request field ignored.
    std::optional<HttpRequest> customURLRequest;
    RequestSerializer::MultipartBuilder constructingBodyWithBlock;
    SuccessBlock successBlock;
    FailureBlock failureBlock;
    qint32 requestSerializeType = 0;
};
