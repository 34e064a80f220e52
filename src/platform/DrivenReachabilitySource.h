// A reachability source whose status is set by hand: tests (and anything that must
// not look at the machine's own network) drive the monitor with it.
#pragma once

#include "platform/ReachabilitySource.h"

class DrivenReachabilitySource : public ReachabilitySource {
    Q_OBJECT
public:
    explicit DrivenReachabilitySource(ReachabilityStatus initial = {}, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isStarted() const { return m_started; }

    // Reports `status` at once when started; otherwise it is what `start` reports.
    void setStatus(const ReachabilityStatus &status);
    ReachabilityStatus status() const { return m_status; }

    // Shorthands for the common cases.
    void goOnline(const QString &interfaceName = QStringLiteral("eth0"), bool wifi = false);
    void goOffline();

private:
    ReachabilityStatus m_status;
    bool m_started = false;
};
