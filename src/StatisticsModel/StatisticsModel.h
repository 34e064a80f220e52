// The statistics module: takes the events published on the notification bus and sends
// each one as a GET whose query is the event's parameters, through a network module of
// its own with a configuration fixed in code. Requests always leave from the main thread.
#pragma once

#include "NetworkModel/ZELKBaseModelDelegate.h"

#include <QList>
#include <QVariantMap>

#include <atomic>
#include <memory>

class LogChannel;
class NetworkConfig;
class NetworkModel;
class StatisticsConfig;

class StatisticsModel : public ZELKBaseModelDelegate {
public:
    static inline const QString PlayerNotification =
        QStringLiteral("StatisticsModelPlayerNotification");
    static inline const QString LivePlayerNotification =
        QStringLiteral("StatisticsModelLivePlayerNotification");
    static inline const QString InstallNotification =
        QStringLiteral("StatisticsModelInstallNotification");
    static inline const QString RecordNotification =
        QStringLiteral("StatisticsModelRecordNotification");
    static constexpr const char *kLogChannel = "StatisticsModel";
    static constexpr const char *kNetworkLogChannel = "StatisticsModel.network";

    // The process-wide module, loaded with StatisticsConfig::sharedConfig() on first use.
    static StatisticsModel &sharedModel();

    StatisticsModel();
    ~StatisticsModel() override;
    StatisticsModel(const StatisticsModel &) = delete;
    StatisticsModel &operator=(const StatisticsModel &) = delete;

    void loadWithConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) override;
    // Drops the network module and its configuration and ends every subscription.
    void unload() override;
    std::shared_ptr<ZELKBaseModelConfigDelegate> config() const override { return m_config; }
    void setConfig(const std::shared_ptr<ZELKBaseModelConfigDelegate> &config) override {
        m_config = config;
    }
    // Subscribes to the event names; events are handled on the publishing thread.
    void registNotifications();

    std::shared_ptr<NetworkModel> networkModel() const { return m_networkModel; }
    std::shared_ptr<NetworkConfig> networkConfig() const { return m_networkConfig; }
    QVariantMap defaultParams() const { return m_defaultParams; }

    // Event requests handed to the network but not yet answered (main thread).
    int requestsInFlight() const { return m_inFlight.load(); }
    // The URL an event is sent to, or an empty text when it has nowhere to go.
    QString playerEventUrl(const QVariantMap &event) const;
    static QString liveEventUrl(const QVariantMap &event);
    // The query text of an event: its text values, keys in case-insensitive order.
    static QString eventQuery(const QVariantMap &event);

private:
    void send(const QString &url);
    void sendOnMainThread(const QString &url);
    void fillInstallParams(const QVariantMap &payload);

    std::shared_ptr<ZELKBaseModelConfigDelegate> m_config;
    std::shared_ptr<NetworkModel> m_networkModel;
    std::shared_ptr<NetworkConfig> m_networkConfig;
    QVariantMap m_defaultParams;
    QList<quint64> m_subscriptions;
    LogChannel *m_log;
    std::atomic<int> m_inFlight{0};
};
