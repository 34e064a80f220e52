/*
 * Runs requests described by an operation object, answering from the local cache first when that
 * is enabled and then from the network. loadWithConfig must come first: it builds the manager that
 * requestWithOperation uses for building requests, parsing answers and caching. Each request holds
 * its own reference to that manager, so one still running survives unload or a reload. One request
 * can therefore call successBlock twice, with the cached and then the fresh result.
 */
#include "NetworkModel/NetworkModel.h"

#include "NetworkModel/CommUtils.h"
#include "NetworkModel/NetworkConfig.h"
#include "NetworkModel/ZELKRequestOperation.h"
#include "platform/LogFacility.h"
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

namespace {

constexpr char kLoadConfigName[] = "-[NetworkModel loadWithConfig:]";
constexpr char kNotConformingLine[] = "%1 configParam not conformsToProtocol.";
constexpr char kNotNetworkConfigLine[] = "%1 configParam is not kind of NetworkConfig class.";
constexpr char kSyncOnMainText[] = "a blocking request on the main thread";

// Without an application object there is no main thread to compare with, and the answer is false.
bool onMainThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

NetworkModel::NetworkModel(const QString &logChannel) : m_log(&LogFacility::channel(logChannel)) {}

// A running request may keep the manager alive longer than this module, so its pointer back is
// cleared here.
NetworkModel::~NetworkModel() {
    if (m_manager)
        m_manager->setModel(nullptr);
}

NetworkModel &NetworkModel::sharedModel() {
    static NetworkModel *model = [] {
        // Never destroyed: operations may still be finishing while the process exits.
        auto *m = new NetworkModel;
        m->loadWithConfig(NetworkConfig::sharedConfig());
        NotificationBus::shared().setDeliveryQueue(NotificationBus::DeliveryQueue::Main);
        return m;
    }();
    return *model;
}

std::shared_ptr<JsonOperationManager> NetworkModel::operationManager() {
    return sharedModel().manager();
}

void NetworkModel::loadWithConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) {
    m_config = config;
    CommUtils::redactTicketInLogs();
    if (config && config->logEnabled()) {
        // One console and one file logger per folder for the whole process; a module loaded
        // again only sets its own mask.
        m_log->setMask(config->logLevel());
        m_log->addLogger(LogFacility::consoleLogger());
        m_log->addLogger(LogFacility::fileLogger(LogFacility::defaultLogFolder()));
    }
    // A null config fails this cast too and so logs both warnings. A config of another class logs
    // only the second, and its logging settings still apply; either way the manager gets an empty
    // base URL.
    const auto networkConfig = std::dynamic_pointer_cast<NetworkConfig>(config);
    if (!config)
        m_log->warning(QString::fromLatin1(kNotConformingLine).arg(QLatin1String(kLoadConfigName)));
    if (!networkConfig)
        m_log->warning(
            QString::fromLatin1(kNotNetworkConfigLine).arg(QLatin1String(kLoadConfigName)));

    QUrl baseUrl;
    if (networkConfig) {
        const QUrl url(networkConfig->activeBaseUrl(), QUrl::StrictMode);
        // A relative address such as "api/v1" is valid to QUrl but names no server, so it is not
        // used as the base.
        if (url.isValid() && !url.isRelative())
            baseUrl = url;
    }
    if (m_manager)
        m_manager->setModel(nullptr);
    m_manager = std::make_shared<JsonOperationManager>(baseUrl);
    m_manager->setModel(this);
    if (networkConfig && networkConfig->requestSerializer() == 1)
        m_manager->setRequestSerializer(RequestSerializer(RequestSerializer::Kind::Json));
}

// Later requests only log a warning and call neither block, until loadWithConfig runs again.
void NetworkModel::unload() {
    m_config.reset();
    if (m_manager)
        m_manager->setModel(nullptr);
    m_manager.reset();
}

void NetworkModel::requestWithOperation(const std::shared_ptr<ZELKRequestOperation> &operation) {
    if (!operation)
        return;
    const auto manager = m_manager;
    if (!manager) {
        m_log->warning(
            QStringLiteral("request without a loaded module: %1").arg(operation->URLString));
        return;
    }
    // The failure is queued, so failureBlock runs after this method has returned; no exchange is
    // made, and requestOperation is not set.
    if (operation->useSync && onMainThread()) {
        // The exchange itself needs the main thread: blocking it would never end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [operation] {
                if (operation->failureBlock)
                    operation->failureBlock(
                        *operation, HttpError::urlError(HttpError::kUnknown,
                                                        QString::fromLatin1(kSyncOnMainText)));
            },
            Qt::QueuedConnection);
        return;
    }
    const HttpRequest request = manager->buildRequest(*operation, m_defaultParams);
    // Worked out once and captured by value, so the cache is read and updated with the same
    // parameters even if the defaults change in between.
    const QVariantMap parameters = JsonOperationManager::parametersOf(*operation, m_defaultParams);

    auto done = std::make_shared<QSemaphore>();
    // The callbacks keep the descriptor and the manager alive; the module itself may go.
    auto completion = [operation, manager, parameters, done](const HttpResponse &response) {
        // Released before the blocks run, so a blocked caller wakes once the answer is in, on
        // failure too, and cannot count on the blocks having finished.
        done->release();
        const HttpError failure = JsonOperationManager::failureOf(response);
        if (failure.isError()) {
            if (operation->failureBlock)
                operation->failureBlock(*operation, failure);
            return;
        }
        const QVariant result = manager->processResponseObject(*operation, response);
        // An empty result ends the request here: the cache is not touched and neither block is
        // called.
        if (!result.isValid() || result.isNull())
            return;
        // updateCache also decides whether the fresh result is reported: when it returns false,
        // successBlock is not called for it.
        if (manager->updateCache(operation->method, operation->URLString, parameters,
                                 operation->enableCache, result) &&
            operation->successBlock)
            operation->successBlock(*operation, result, QJsonValue(QJsonValue::Undefined));
    };

    // The exchange is made first, so the cached answer's callback finds it in the descriptor;
    // it goes out after that callback.
    HttpTask *task = HttpClient::shared().prepare(request, completion);
    operation->requestOperation = task;
    if (operation->enableCache) {
        const QVariant cached = manager->fetchLocalCache(operation->method, operation->URLString,
                                                         parameters, operation->classType);
        if (cached.isValid() && !cached.isNull() && operation->successBlock)
            operation->successBlock(*operation, cached, QJsonValue(QJsonValue::Undefined));
    }
    HttpClient::shared().start(task);
    // Blocks until the completion above releases the semaphore; the main thread was turned away
    // earlier.
    if (operation->useSync)
        done->acquire();
}
