// The process's one network reachability monitor: the HTTP side (downloads, the update check)
// asks it whether the network is reachable, and VyroReachability turns its reports into
// "NetworkStatusChanged".
#pragma once

#include "platform/ReachabilitySource.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    explicit ReachabilityMonitor(QObject *parent = nullptr);
    ~ReachabilityMonitor() override;

    static ReachabilityMonitor &shared();

    // Replaces the source (the routing-table source is used when none was set). A
    // monitor that is running starts the new source at once; until that reports, the
    // monitor counts as not having reported.
    void setSource(std::unique_ptr<ReachabilitySource> source);
    ReachabilitySource *source() const { return m_source.get(); }

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

    // Nothing is reachable before the first report.
    bool hasReported() const { return m_hasReported; }
    bool isReachable() const { return m_hasReported && m_status.online; }
    ReachabilityStatus status() const { return m_status; }

signals:
    // The first report after a start, then every change of (online, interface, Wi-Fi); always
    // on the main thread.
    void statusChanged(const ReachabilityStatus &status);

private:
    void sourceReported(const ReachabilityStatus &status);

    std::unique_ptr<ReachabilitySource> m_source;
    bool m_monitoring = false;
    bool m_hasReported = false;
    ReachabilityStatus m_status;
};
