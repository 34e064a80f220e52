#include "platform/RollingFileLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// "<process> 2024-05-01--13-45-10-123.log": the creation time is in the name, so the age
// of a file found at start-up does not depend on what the file system keeps.
constexpr char kStampFormat[] = "yyyy-MM-dd--HH-mm-ss-zzz";
constexpr char kLogSuffix[] = ".log";

QString processName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("log") : name;
}

QDateTime creationFromName(const QString &fileName) {
    const QString prefix = processName() + QLatin1Char(' ');
    if (!fileName.startsWith(prefix) || !fileName.endsWith(QLatin1String(kLogSuffix)))
        return {};
    const QString stamp = fileName.mid(prefix.size(), int(sizeof(kStampFormat)) - 1);
    return QDateTime::fromString(stamp, QLatin1String(kStampFormat));
}

} // namespace

RollingFileLogger::RollingFileLogger(const QString &folder, Options options, Clock clock)
    : m_folder(folder), m_options(options),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

QString RollingFileLogger::currentFilePath() const {
    QMutexLocker lock(&m_mutex);
    return m_file.isOpen() ? m_file.fileName() : QString();
}

QStringList RollingFileLogger::logFiles() const {
    const QString pattern = processName() + QStringLiteral(" *") + QLatin1String(kLogSuffix);
    // The time stamp makes name order creation order.
    return QDir(m_folder).entryList({pattern}, QDir::Files, QDir::Name);
}

bool RollingFileLogger::needsRoll(const QDateTime &now, qint64 lineBytes) const {
    if (!m_file.isOpen())
        return true;
    if (m_options.rollingFrequencySeconds > 0 &&
        m_fileCreated.secsTo(now) >= m_options.rollingFrequencySeconds)
        return true;
    return m_options.maximumFileSize > 0 && m_fileSize > 0 &&
           m_fileSize + lineBytes > m_options.maximumFileSize;
}

void RollingFileLogger::adoptNewestFile(const QDateTime &now) {
    // A restart goes on writing the newest file while it is young and small enough.
    const QStringList files = logFiles();
    if (files.isEmpty())
        return;
    const QString path = QDir(m_folder).filePath(files.last());
    const QDateTime created = creationFromName(files.last());
    const qint64 size = QFileInfo(path).size();
    if (!created.isValid() || created.secsTo(now) >= m_options.rollingFrequencySeconds ||
        created > now || (m_options.maximumFileSize > 0 && size >= m_options.maximumFileSize))
        return;
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_fileCreated = created;
        m_fileSize = size;
    }
}

void RollingFileLogger::roll(const QDateTime &now) {
    m_file.close();
    QDir().mkpath(m_folder);
    const QString base =
        processName() + QLatin1Char(' ') + now.toString(QLatin1String(kStampFormat));
    QString path = QDir(m_folder).filePath(base + QLatin1String(kLogSuffix));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path =
            QDir(m_folder).filePath(base + QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0')) +
                                    QLatin1String(kLogSuffix));
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_fileCreated = now;
        m_fileSize = 0;
    }
    deleteOldFiles();
}

void RollingFileLogger::deleteOldFiles() {
    if (m_options.maximumNumberOfLogFiles <= 0)
        return;
    QStringList files = logFiles();
    const QString current = QFileInfo(m_file.fileName()).fileName();
    files.removeAll(current);
    // The current file counts as one of the files kept.
    while (files.size() > m_options.maximumNumberOfLogFiles - 1)
        QFile::remove(QDir(m_folder).filePath(files.takeFirst()));
}

void RollingFileLogger::write(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker lock(&m_mutex);
    const QDateTime now = m_clock();
    if (!m_started) {
        m_started = true;
        adoptNewestFile(now);
    }
    if (needsRoll(now, bytes.size()))
        roll(now);
    if (!m_file.isOpen())
        return;
    if (m_file.write(bytes) == bytes.size())
        m_fileSize += bytes.size();
    m_file.flush();
}
