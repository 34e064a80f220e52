// One module's view of the logging facility: its own mask and the shared loggers its lines
// reach. A line passes when the mask shares a bit with its flag; the sign-in ticket is cut
// out before any logger sees it.
#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QMutex>

#include <memory>

class LogChannel {
public:
    explicit LogChannel(const QString &name);

    QString name() const { return m_name; }

    void setMask(int mask);
    int mask() const;
    // Adds a logger unless this channel already has it.
    void addLogger(const std::shared_ptr<Logger> &logger);
    void removeAllLoggers();
    int loggerCount() const;

    bool passes(int flag) const;
    void log(int flag, const QString &message);

    void error(const QString &message) { log(LogFlagError, message); }
    void warning(const QString &message) { log(LogFlagWarning, message); }
    void info(const QString &message) { log(LogFlagInfo, message); }
    void debug(const QString &message) { log(LogFlagDebug, message); }
    void verbose(const QString &message) { log(LogFlagVerbose, message); }

private:
    const QString m_name;
    mutable QMutex m_mutex;
    int m_mask = 0;
    QList<std::shared_ptr<Logger>> m_loggers;
};
