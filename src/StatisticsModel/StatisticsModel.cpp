/*
 * Turns events from the notification bus into GET requests and sends them through a network module
 * of its own. registNotifications subscribes the handlers; a player or live event goes from its
 * handler to playerEventUrl or liveEventUrl and then through sendOnMainThread to send, while an
 * install event only refills m_defaultParams. loadWithConfig must run before anything can be sent,
 * since it creates m_networkConfig and m_networkModel; unload takes both away again.
 */
#include "StatisticsModel/StatisticsModel.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "NetworkModel/Classes/deprecated/mapping/DictionaryParams.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/NetworkConfig.h"
#include "NetworkModel/NetworkModel.h"
#include "NetworkModel/ServiceConfig.h"
#include "NetworkModel/ZELKRequestOperation.h"
#include "StatisticsModel/StatisticsConfig.h"
#include "platform/LogFacility.h"
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

namespace {

constexpr char kLoadName[] = "-[StatisticsModel loadWithConfig:]";
constexpr char kNotConformingLine[] = "%1 configParam not conformsToProtocol.";
constexpr char kNotStatisticsConfigLine[] = "%1 configParam is not kind of StatisticsConfig class.";
constexpr char kSuccessLine[] = "%1, upload record success";
constexpr char kSuccessName[] = "-[StatisticsModel requestWithUrl:]_block_invoke";
constexpr char kFailureLine[] = "%1, upload record failed. error = %2";
constexpr char kPlayerUrlFormat[] = "%1?%2";
constexpr char kLiveUrlFormat[] = "%1/dispatcher.do?%2";

// The module road's fixed configuration.
constexpr char kNetworkVersion[] = "1.0";
constexpr int kNetworkLogLevel = 8;
constexpr double kRequestTimeout = 5.0;
constexpr quint32 kReloadIgnoringLocalCache = 1;

bool onMainThread() {
    // The main thread is the one the application object lives in; without such an object the
    // answer is false.
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// Loads the module but does not subscribe it: events are handled only after registNotifications,
// which VyroStatisticsHelper calls when it is created.
StatisticsModel &StatisticsModel::sharedModel() {
    static StatisticsModel *model = [] {
        // Never destroyed: requests may still be finishing while the process exits.
        auto *m = new StatisticsModel;
        m->loadWithConfig(StatisticsConfig::sharedConfig());
        return m;
    }();
    return *model;
}

StatisticsModel::StatisticsModel()
    : m_log(&LogFacility::channel(QString::fromLatin1(kLogChannel))) {}

StatisticsModel::~StatisticsModel() {
    unload();
}

// The log channel's mask and loggers are touched only when the configuration enables logging. A
// null or foreign configuration is reported but does not stop the load: the network module is
// still created, just without a base URL from the statistics settings.
void StatisticsModel::loadWithConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) {
    m_config = config;
    CommUtils::redactTicketInLogs();
    if (config && config->logEnabled()) {
        m_log->setMask(config->logLevel());
        m_log->addLogger(LogFacility::consoleLogger());
        m_log->addLogger(LogFacility::fileLogger(LogFacility::defaultLogFolder()));
    }
    const auto statisticsConfig = std::dynamic_pointer_cast<StatisticsConfig>(config);
    // A null configuration triggers both warnings, because the cast of a null pointer is null too.
    // A configuration of another class triggers only the second.
    if (!config)
        m_log->warning(QString::fromLatin1(kNotConformingLine).arg(QLatin1String(kLoadName)));
    if (!statisticsConfig)
        m_log->warning(QString::fromLatin1(kNotStatisticsConfigLine).arg(QLatin1String(kLoadName)));

    // The base URL is the only value taken from outside, and it is read here once. Switching the
    // development environment or replacing the configuration with setConfig later has no effect on
    // requests until loadWithConfig runs again.
    m_networkConfig = std::make_shared<NetworkConfig>();
    m_networkConfig->setVersion(QString::fromLatin1(kNetworkVersion));
    if (statisticsConfig)
        m_networkConfig->setBaseUrl(statisticsConfig->activeBaseUrl());
    m_networkConfig->setDevelopmentEnvironment(false);
    m_networkConfig->setLogEnabled(true);
    m_networkConfig->setLogLevel(kNetworkLogLevel);
    m_networkConfig->setRequestTiemout(kRequestTimeout);
    m_networkConfig->setCachePolicy(kReloadIgnoringLocalCache);
    m_networkConfig->setCanStatistics(false);
    m_networkModel = std::make_shared<NetworkModel>(QString::fromLatin1(kNetworkLogChannel));
    m_networkModel->loadWithConfig(m_networkConfig);
}

// Subscriptions end first, so that no new event is taken on while the network module goes away.
// m_config stays. Loading again brings back the network module but not the subscriptions; those
// need another registNotifications. A second call finds an empty list and null pointers and does
// nothing.
void StatisticsModel::unload() {
    for (quint64 token : std::as_const(m_subscriptions))
        NotificationBus::shared().unsubscribe(token);
    m_subscriptions.clear();
    if (m_networkModel)
        m_networkModel->unload();
    m_networkModel.reset();
    m_networkConfig.reset();
}

// Every call adds four subscriptions to m_subscriptions without looking for earlier ones, so it
// should run once per load; otherwise an event would be handled twice.
void StatisticsModel::registNotifications() {
    NotificationBus &bus = NotificationBus::shared();
    // Subscribed before the network module moves the bus to the main queue: the handlers
    // run on the publishing thread and hop to the main thread themselves.
    const auto previous = bus.deliveryQueue();
    bus.setDeliveryQueue(NotificationBus::DeliveryQueue::Posting);
    // An event whose object is not a QVariantMap is dropped without a log line, so publishers must
    // post exactly that type.
    const auto payloadOf = [](const Notification &n) -> std::optional<QVariantMap> {
        if (n.object.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        return n.object.toMap();
    };
    m_subscriptions << bus.subscribe(PlayerNotification, nullptr, [this, payloadOf](auto &n) {
        if (const auto event = payloadOf(n))
            sendOnMainThread(playerEventUrl(*event));
    });
    m_subscriptions << bus.subscribe(LivePlayerNotification, nullptr, [this, payloadOf](auto &n) {
        if (const auto event = payloadOf(n))
            sendOnMainThread(liveEventUrl(*event));
    });
    m_subscriptions << bus.subscribe(InstallNotification, nullptr, [this, payloadOf](auto &n) {
        if (const auto payload = payloadOf(n))
            fillInstallParams(*payload);
    });
    m_subscriptions << bus.subscribe(RecordNotification, nullptr, [](auto &) {});
    // The bus is shared with other subscribers, so its delivery queue goes back to what it was
    // before the four subscriptions.
    bus.setDeliveryQueue(previous);
}

QString StatisticsModel::eventQuery(const QVariantMap &event) {
    return DictionaryParams::parametersString(event);
}

// Empty when the module is not loaded, has no base URL, or the event yields no query. A base B and
// the query "act=play" give "B?act=play". Both values are filled in by one arg call, so percent
// sequences inside the base are not mistaken for place markers.
QString StatisticsModel::playerEventUrl(const QVariantMap &event) const {
    const QString base = m_networkConfig ? m_networkConfig->baseUrl() : QString();
    const QString query = eventQuery(event);
    if (base.isEmpty() || query.isEmpty())
        return {};
    return QString::fromLatin1(kPlayerUrlFormat).arg(base, query);
}

// Static because live events go to the service configuration's own address rather than the
// module's base URL. A base B and the query "act=play" give "B/dispatcher.do?act=play".
QString StatisticsModel::liveEventUrl(const QVariantMap &event) {
    const QString base = ServiceConfig::sharedConfig().liveLogBaseUrl();
    const QString query = eventQuery(event);
    if (base.isEmpty() || query.isEmpty())
        return {};
    return QString::fromLatin1(kLiveUrlFormat).arg(base, query);
}

// An empty URL means the event has nowhere to go and ends here. On the main thread the request
// starts within the call; from another thread it is queued, so publishing does not wait for it.
void StatisticsModel::sendOnMainThread(const QString &url) {
    if (url.isEmpty())
        return;
    if (onMainThread()) {
        send(url);
        return;
    }
    // An event published elsewhere (the error report) is sent from the main thread.
    ++m_inFlight;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, url] {
            // The queued hop has its own count, given back here just before send counts the
            // request itself.
            --m_inFlight;
            send(url);
        },
        Qt::QueuedConnection);
}

void StatisticsModel::send(const QString &url) {
    // The local copy keeps the network module alive for the whole call. After unload it is null,
    // and an event that was still queued is dropped.
    const auto network = m_networkModel;
    if (!network)
        return;
    auto operation = ZELKRequestOperation::create();
    operation->method = "GET";
    operation->URLString = url;
    operation->classType = nullptr;
    operation->responseType = ZELKRequestOperation::Raw;
    operation->enableCache = false;
    operation->cachePolicy = kReloadIgnoringLocalCache;
    operation->useDefaultParams = false;
    // Fetched now so that the completions need not go through m_networkModel, which unload may
    // have reset by the time an answer arrives.
    LogChannel *log = &network->log();
    // Counted before the request is handed over, so that even an immediate completion could not
    // take the count below zero. Each of the two completions gives the count back.
    ++m_inFlight;
    operation->setCompletionBlock(
        [this, log](ZELKRequestOperation &, const QVariant &, const QJsonValue &) {
            --m_inFlight;
            log->debug(QString::fromLatin1(kSuccessLine).arg(QLatin1String(kSuccessName)));
        },
        [this, log](ZELKRequestOperation &op, const HttpError &error) {
            --m_inFlight;
            log->debug(QString::fromLatin1(kFailureLine).arg(op.URLString, error.text));
        });
    network->requestWithOperation(operation);
}

void StatisticsModel::fillInstallParams(const QVariantMap &payload) {
    // Starts from nothing, so that a payload without "uid" or "nickname" does not keep the
    // previous user's values. A key that is present but empty is still stored, as "".
    m_defaultParams.clear();
    m_defaultParams.insert(QStringLiteral("manufacturers"), QStringLiteral("Apple"));
    m_defaultParams.insert(QStringLiteral("model"), CocoaSystemInformation::deviceModel());
    m_defaultParams.insert(
        QStringLiteral("apk_version"),
        QStringLiteral("vyrotv_mac_%1").arg(QCoreApplication::applicationVersion()));
    m_defaultParams.insert(QStringLiteral("system_version"), CocoaSystemInformation::version());
    if (payload.contains(QStringLiteral("nickname")))
        m_defaultParams.insert(QStringLiteral("user_account"),
                               payload.value(QStringLiteral("nickname")));
    if (payload.contains(QStringLiteral("uid")))
        m_defaultParams.insert(QStringLiteral("user_id"), payload.value(QStringLiteral("uid")));
    m_defaultParams.insert(QStringLiteral("mac"), CocoaSystemInformation::uuid());
    m_defaultParams.insert(QStringLiteral("platform"), QStringLiteral("pc"));
    m_defaultParams.insert(QStringLiteral("data_type"), QStringLiteral("error"));
    m_defaultParams.insert(QStringLiteral("os"), QStringLiteral("MacOSX"));
}
