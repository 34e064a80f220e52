/*
 * Passes a source's reports on as statusChanged, dropping those that repeat the last status or
 * arrive while monitoring is off. Stopping, or replacing the source, forgets the last status, so
 * the next report is emitted even when it equals the one before.
 */
#include "platform/ReachabilityMonitor.h"

#include "platform/NetlinkReachabilitySource.h"

ReachabilityMonitor::ReachabilityMonitor(QObject *parent) : QObject(parent) {}

ReachabilityMonitor::~ReachabilityMonitor() {
    if (m_source)
        m_source->disconnect(this);
}

ReachabilityMonitor &ReachabilityMonitor::shared() {
    static ReachabilityMonitor *monitor = new ReachabilityMonitor; // lives until exit
    return *monitor;
}

void ReachabilityMonitor::setSource(std::unique_ptr<ReachabilitySource> source) {
    if (m_source) {
        m_source->disconnect(this);
        m_source->stop();
    }
    m_source = std::move(source);
    m_hasReported = false;
    m_status = {};
    if (!m_source)
        return;
    // Connected before start(), because a source reports its current status before start()
    // returns.
    connect(m_source.get(), &ReachabilitySource::statusReported, this,
            &ReachabilityMonitor::sourceReported);
    if (m_monitoring)
        m_source->start();
}

void ReachabilityMonitor::startMonitoring() {
    if (m_monitoring)
        return;
    // Set before the source starts: setSource() starts it only when this is true, and
    // sourceReported() would drop the immediate first report otherwise.
    m_monitoring = true;
    if (!m_source) {
        setSource(std::make_unique<NetlinkReachabilitySource>());
        return; // setSource started it
    }
    m_source->start();
}

void ReachabilityMonitor::stopMonitoring() {
    if (!m_monitoring)
        return;
    m_monitoring = false;
    m_hasReported = false;
    m_status = {};
    if (m_source)
        m_source->stop();
}

void ReachabilityMonitor::sourceReported(const ReachabilityStatus &status) {
    if (!m_monitoring || (m_hasReported && status == m_status))
        return;
    m_hasReported = true;
    m_status = status;
    emit statusChanged(m_status);
}
