// Whether the network is there, for the playback screens: a reachable flag and a
// Wi-Fi flag, and "NetworkStatusChanged" on the notification bus 0.15 s after every
// reachable report and after a change to not reachable.
#pragma once

#include "platform/ReachabilityMonitor.h"

#include <QObject>
#include <QPointer>

class VyroReachability : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kNetworkStatusChangedNotification = "NetworkStatusChanged";
    static constexpr int kNotifyDelayMs = 150;

    // The process's instance, on the shared monitor; the first call starts monitoring.
    static VyroReachability *shareInstance();

    // An instance on its own monitor (tests); it starts that monitor.
    explicit VyroReachability(ReachabilityMonitor &monitor, QObject *parent = nullptr);
    ~VyroReachability() override;

    bool isReachable() const { return m_isReachable; }
    void setIsReachable(bool reachable) { m_isReachable = reachable; }
    bool isWifi() const { return m_isWifi; }
    void setIsWifi(bool wifi) { m_isWifi = wifi; }
    // Set once and never changed.
    qint64 networkStatus() const { return m_networkStatus; }
    void setNetworkStatus(qint64 status) { m_networkStatus = status; }
    ReachabilityMonitor *internetReach() const { return m_monitor; }

    void initReachabilityNotify();
    void startReachabilityNotify();
    // Stops listening; the shared monitor itself keeps running for the HTTP side.
    void stopReachabilityNotify();
    // Posts "NetworkStatusChanged" at once.
    void notifyUserStatusChange();

private:
    void reachabilityChanged(const ReachabilityStatus &status);
    void updateInternet(const ReachabilityStatus &status);
    void updateWifi(const ReachabilityStatus &status);
    void postLater();

    QPointer<ReachabilityMonitor> m_monitor;
    bool m_isReachable = false;
    bool m_isWifi = false;
    qint64 m_networkStatus = 0;
    bool m_listening = false;
    bool m_hasPrevious = false;
    ReachabilityStatus m_previous;
};
