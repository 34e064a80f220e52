// The network module's HTTP side: its base URL and request encoder, the acceptable status
// range of its answers, and the module's request road for ZELKRequestOperation.
#pragma once

#include "NetworkModel/RequestSerializer.h"
#include "platform/HttpError.h"
#include "platform/HttpResponse.h"

#include <QJsonValue>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class LogChannel;
class ModelClass;
class NetworkConfig;
class NetworkModel;
class ZELKRequestOperation;

class JsonOperationManager {
public:
    // The most an answer on the module's road (the statistics events) may be and take,
    // whatever the descriptor asks: past either it fails like a transport failure.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static constexpr double kAnswerDeadline = 60.0;

    explicit JsonOperationManager(const QUrl &baseUrl);

    QUrl baseURL() const { return m_baseUrl; }
    const RequestSerializer &requestSerializer() const { return m_serializer; }
    void setRequestSerializer(const RequestSerializer &serializer) { m_serializer = serializer; }

    NetworkModel *model() const { return m_model; }
    void setModel(NetworkModel *model) { m_model = model; }
    // The module's configuration when it is a NetworkConfig, else nothing.
    std::shared_ptr<NetworkConfig> networkConfig() const;
    LogChannel &log() const;

    // A relative URL text resolved against the base URL; an absolute one stays as it is.
    QUrl resolve(const QString &urlString) const;

    // 200 to 299 is success; any other status fails the answer with this error.
    static bool isAcceptableStatus(int statusCode) {
        return statusCode >= 200 && statusCode <= 299;
    }
    static HttpError unacceptableStatusError(int statusCode);
    // The transport error, or the status error, of a finished response; no error for 2xx.
    static HttpError failureOf(const HttpResponse &response);

    // The module's request road (see ZELKRequestOperation).
    // The request a descriptor stands for, with the configuration's and its own time-out and
    // cache policy applied, and the road's bounds (a custom request is sent as it is, bounded).
    HttpRequest buildRequest(const ZELKRequestOperation &operation,
                             const QVariantMap &defaultParams) const;
    QString makeRequestKey(const QByteArray &method, const QString &urlString,
                           const QVariantMap &parameters) const;
    QVariant checkCache(const QByteArray &method, const QString &urlString,
                        const QVariantMap &parameters) const;
    static bool existCacheForKey(const QString &key);
    QVariant fetchLocalCache(const QByteArray &method, const QString &urlString,
                             const QVariantMap &parameters, const ModelClass *classType) const;
    // Raw: the bytes; JSON: the parsed value (undefined when it does not parse).
    static QJsonValue parseResponseData(const QByteArray &data, qint32 responseType, bool *ok);
    // Decodes an answer; calls the failure block or, without a class, the success block
    // itself. Gives the model to deliver after the cache step, else nothing.
    QVariant processResponseObject(ZELKRequestOperation &operation,
                                   const HttpResponse &response) const;
    bool updateCache(const QByteArray &method, const QString &urlString,
                     const QVariantMap &parameters, bool enableCache,
                     const QVariant &processedObject) const;
    // The parameters a descriptor sends.
    static QVariantMap parametersOf(const ZELKRequestOperation &operation,
                                    const QVariantMap &defaultParams);

private:
    HttpRequest describedRequest(const ZELKRequestOperation &operation,
                                 const QVariantMap &defaultParams) const;
    QUrl m_baseUrl;
    RequestSerializer m_serializer;
    NetworkModel *m_model = nullptr;
};
