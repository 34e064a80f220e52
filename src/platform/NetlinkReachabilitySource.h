// Reachability from the kernel's routing table: online means a default route whose
// interface is up and running; Wi-Fi means that interface is a wireless one. A
// route-netlink socket tells us when routes, addresses or links change.
#pragma once

#include "platform/ReachabilitySource.h"

#include <QString>

class QSocketNotifier;

class NetlinkReachabilitySource : public ReachabilitySource {
    Q_OBJECT
public:
    explicit NetlinkReachabilitySource(QObject *parent = nullptr);
    ~NetlinkReachabilitySource() override;

    void start() override;
    void stop() override;

    // Reads the routing table and links once. `sysClassNet` is where the interfaces'
    // wireless markers are looked up.
    static ReachabilityStatus
    currentStatus(const QString &sysClassNet = QStringLiteral("/sys/class/net"));

private:
    void readEvents();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_hasReported = false;
    ReachabilityStatus m_last;
};
