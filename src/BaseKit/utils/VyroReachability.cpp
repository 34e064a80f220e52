#include "BaseKit/utils/VyroReachability.h"

#include "platform/NotificationBus.h"

#include <QTimer>

VyroReachability *VyroReachability::shareInstance() {
    static VyroReachability *instance = new VyroReachability(ReachabilityMonitor::shared());
    return instance;
}

VyroReachability::VyroReachability(ReachabilityMonitor &monitor, QObject *parent)
    : QObject(parent), m_monitor(&monitor) {
    initReachabilityNotify();
    startReachabilityNotify();
}

VyroReachability::~VyroReachability() = default;

void VyroReachability::initReachabilityNotify() {
    m_networkStatus = -1;
    // A monitor started earlier (by the HTTP side) has its status already: that is our
    // evaluation at creation.
    if (m_monitor && m_monitor->hasReported())
        reachabilityChanged(m_monitor->status());
}

void VyroReachability::startReachabilityNotify() {
    if (!m_monitor || m_listening)
        return;
    m_listening = true;
    connect(m_monitor, &ReachabilityMonitor::statusChanged, this,
            &VyroReachability::reachabilityChanged);
    m_monitor->startMonitoring(); // reports at once when it was not running yet
}

void VyroReachability::stopReachabilityNotify() {
    if (m_monitor)
        disconnect(m_monitor, &ReachabilityMonitor::statusChanged, this,
                   &VyroReachability::reachabilityChanged);
    m_listening = false;
    m_hasPrevious = false;
}

void VyroReachability::notifyUserStatusChange() {
    NotificationBus::shared().post(kNetworkStatusChangedNotification,
                                   QVariant::fromValue<QObject *>(this));
}

// The monitor reports the whole (online, interface, Wi-Fi) triple; the internet side
// hears about a change of route and the Wi-Fi side about a change of Wi-Fi, as two
// separate monitors would.
void VyroReachability::reachabilityChanged(const ReachabilityStatus &status) {
    const bool first = !m_hasPrevious;
    const ReachabilityStatus previous = m_previous;
    m_hasPrevious = true;
    m_previous = status;
    if (first || previous.wifi != status.wifi)
        updateWifi(status);
    if (first || previous.online != status.online || previous.interfaceName != status.interfaceName)
        updateInternet(status);
}

void VyroReachability::updateInternet(const ReachabilityStatus &status) {
    if (status.online) {
        m_isReachable = true;
        postLater();
    } else if (m_isReachable) {
        m_isReachable = false;
        postLater();
    }
}

void VyroReachability::updateWifi(const ReachabilityStatus &status) {
    m_isWifi = status.online && status.wifi;
}

void VyroReachability::postLater() {
    // Each report posts its own notification; nothing is merged.
    QTimer::singleShot(kNotifyDelayMs, Qt::PreciseTimer, this,
                       [this] { notifyUserStatusChange(); });
}
