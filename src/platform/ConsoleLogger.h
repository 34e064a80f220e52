// Writes log lines to standard error; one process-wide instance (LogFacility::consoleLogger).
#pragma once

#include "platform/Logger.h"

#include <QMutex>

class ConsoleLogger : public Logger {
public:
    void write(const QString &line) override;

private:
    QMutex m_mutex;
};
