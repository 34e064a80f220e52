/*
 * Lays out log lines, works out their default folder, and creates loggers and channels on first
 * request. The file loggers and channels sit in two registries that share one mutex; lookup and
 * creation happen under the same lock, so concurrent first requests for a folder or name end up
 * with one object.
 */
#include "platform/LogFacility.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>

namespace {

constexpr char kLineTimeFormat[] = "yyyy/MM/dd HH:mm:ss:zzz";
constexpr char kLogsFolder[] = "Logs";

QMutex &registryMutex() {
    static QMutex mutex;
    return mutex;
}

} // namespace

QString LogFacility::formatLine(const QDateTime &time, const QString &message) {
    return time.toLocalTime().toString(QLatin1String(kLineTimeFormat)) + QStringLiteral("  ") +
           message;
}

QString LogFacility::defaultLogFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value counts as unset, so the folder does not depend on the working directory.
    // With home /home/u and application name app the fallback gives /home/u/.local/state/app/Logs.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(state).filePath(QCoreApplication::applicationName() + QLatin1Char('/') +
                                QLatin1String(kLogsFolder));
}

std::shared_ptr<ConsoleLogger> LogFacility::consoleLogger() {
    static const auto logger = std::make_shared<ConsoleLogger>();
    return logger;
}

std::shared_ptr<RollingFileLogger> LogFacility::fileLogger(const QString &folder,
                                                           RollingFileLogger::Options options) {
    // Never destroyed: lines may still be logged while static objects go away.
    static auto *loggers = new QHash<QString, std::shared_ptr<RollingFileLogger>>;
    // Different spellings of a folder must reach the same logger: /var/x/../log and /var/log both
    // give the key /var/log.
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    QMutexLocker lock(&registryMutex());
    auto &logger = (*loggers)[key];
    if (!logger)
        logger = std::make_shared<RollingFileLogger>(key, options);
    return logger;
}

LogChannel &LogFacility::channel(const QString &name) {
    // Channels live until exit, so references handed out stay valid.
    static auto *channels = new QHash<QString, LogChannel *>;
    QMutexLocker lock(&registryMutex());
    LogChannel *&c = (*channels)[name];
    if (!c)
        c = new LogChannel(name);
    return *c;
}
