/*
 * Stores a status set by hand and emits it through statusReported: at once while started,
 * otherwise at the next start(). Stopping keeps the status, so a restart reports the latest one,
 * even if unchanged.
 */
#include "platform/DrivenReachabilitySource.h"

DrivenReachabilitySource::DrivenReachabilitySource(ReachabilityStatus initial, QObject *parent)
    : ReachabilitySource(parent), m_status(std::move(initial)) {}

void DrivenReachabilitySource::start() {
    m_started = true;
    emit statusReported(m_status);
}

void DrivenReachabilitySource::stop() {
    m_started = false;
}

void DrivenReachabilitySource::setStatus(const ReachabilityStatus &status) {
    m_status = status;
    if (m_started)
        emit statusReported(m_status);
}

void DrivenReachabilitySource::goOnline(const QString &interfaceName, bool wifi) {
    setStatus({true, interfaceName, wifi});
}

void DrivenReachabilitySource::goOffline() {
    setStatus({});
}
