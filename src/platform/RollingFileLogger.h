// Writes log lines into the files of one folder, rolling to a new file by age or size and
// keeping only the newest. One instance per folder (LogFacility::fileLogger), so two modules
// never delete each other's file.
#pragma once

#include "platform/Logger.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <functional>

struct RollingFileLoggerOptions {
    qint64 rollingFrequencySeconds = 86400;
    int maximumNumberOfLogFiles = 1;
    qint64 maximumFileSize = 204800;
};

class RollingFileLogger : public Logger {
public:
    using Options = RollingFileLoggerOptions;
    using Clock = std::function<QDateTime()>;

    explicit RollingFileLogger(const QString &folder, Options options = {}, Clock clock = {});

    void write(const QString &line) override;

    QString folder() const { return m_folder; }
    QString currentFilePath() const;

private:
    bool needsRoll(const QDateTime &now, qint64 lineBytes) const;
    void adoptNewestFile(const QDateTime &now);
    void roll(const QDateTime &now);
    void deleteOldFiles();
    QStringList logFiles() const;

    const QString m_folder;
    const Options m_options;
    const Clock m_clock;
    mutable QMutex m_mutex;
    QFile m_file;
    QDateTime m_fileCreated;
    qint64 m_fileSize = 0;
    bool m_started = false;
};
