// A destination of formatted log lines (console, rolling file). Loggers are shared by every
// module's log channel, so each must serialise its own output.
#pragma once

#include <QString>

enum LogFlag : int {
    LogFlagError = 1,
    LogFlagWarning = 2,
    LogFlagInfo = 4,
    LogFlagDebug = 8,
    LogFlagVerbose = 16,
};

class Logger {
public:
    virtual ~Logger() = default;
    // One finished line, time stamp included, without the line break.
    virtual void write(const QString &line) = 0;
};
