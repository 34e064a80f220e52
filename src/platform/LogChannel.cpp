/*
 * Filters a module's lines by mask, then stamps, redacts and hands the survivors to the shared
 * loggers. One mutex guards the mask and the logger list; log() copies the list under it and
 * formats and writes unlocked, so a slow logger does not block setMask() or addLogger().
 */
#include "platform/LogChannel.h"

#include "platform/LogFacility.h"
#include "platform/LogRedaction.h"

#include <QDateTime>

LogChannel::LogChannel(const QString &name) : m_name(name) {}

void LogChannel::setMask(int mask) {
    QMutexLocker lock(&m_mutex);
    m_mask = mask;
}

int LogChannel::mask() const {
    QMutexLocker lock(&m_mutex);
    return m_mask;
}

void LogChannel::addLogger(const std::shared_ptr<Logger> &logger) {
    QMutexLocker lock(&m_mutex);
    if (logger && !m_loggers.contains(logger))
        m_loggers.append(logger);
}

void LogChannel::removeAllLoggers() {
    QMutexLocker lock(&m_mutex);
    m_loggers.clear();
}

int LogChannel::loggerCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_loggers.size());
}

bool LogChannel::passes(int flag) const {
    QMutexLocker lock(&m_mutex);
    return (m_mask & flag) != 0 && !m_loggers.isEmpty();
}

void LogChannel::log(int flag, const QString &message) {
    QList<std::shared_ptr<Logger>> loggers;
    {
        QMutexLocker lock(&m_mutex);
        if ((m_mask & flag) == 0)
            return;
        // The copied shared pointers keep a logger alive even if removeAllLoggers() runs before
        // the write below.
        loggers = m_loggers;
    }
    if (loggers.isEmpty())
        return;
    const QString line =
        LogFacility::formatLine(QDateTime::currentDateTime(), LogRedaction::redact(message));
    for (const auto &logger : std::as_const(loggers))
        logger->write(line);
}
