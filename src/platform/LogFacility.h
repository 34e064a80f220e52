// The process-wide logging facility: the console logger, one rolling file logger per
// folder, and the log channels of the modules, found by name.
#pragma once

#include "platform/ConsoleLogger.h"
#include "platform/LogChannel.h"
#include "platform/RollingFileLogger.h"

#include <QDateTime>

#include <memory>

class LogFacility {
public:
    // "yyyy/MM/dd HH:mm:ss:SSS", local time, two spaces, the message.
    static QString formatLine(const QDateTime &time, const QString &message);

    // $XDG_STATE_HOME (default ~/.local/state) + "/<process>/Logs".
    static QString defaultLogFolder();

    static std::shared_ptr<ConsoleLogger> consoleLogger();
    // The one file logger of a folder, created with `options` on first request.
    static std::shared_ptr<RollingFileLogger> fileLogger(const QString &folder,
                                                         RollingFileLogger::Options options = {});

    // The channel of a module; created with mask 0 and no loggers.
    static LogChannel &channel(const QString &name);
};
