#include "platform/RollingFileLogger.h"

#include "platform/PrivateFiles.h"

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

// Names tried for a new file before giving up (one per collision of time stamps).
constexpr int kMaxNameAttempts = 1000;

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
    PrivateFiles::makeFolder(m_folder);
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        PrivateFiles::narrowFile(path); // an older version's file may be wider
        m_fileCreated = created;
        m_fileSize = size;
    }
}

void RollingFileLogger::roll(const QDateTime &now) {
    m_file.close();
    PrivateFiles::makeFolder(m_folder);
    const QString base =
        processName() + QLatin1Char(' ') + now.toString(QLatin1String(kStampFormat));
    // A new file, made 0600 as it is created; a name already taken gets a number.
    for (int n = 0; n < kMaxNameAttempts; ++n) {
        const QString suffix =
            n == 0 ? QString() : QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString path = QDir(m_folder).filePath(base + suffix + QLatin1String(kLogSuffix));
        m_file.setFileName(path);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly,
                        PrivateFiles::kFileMode)) {
            m_fileCreated = now;
            m_fileSize = 0;
            break;
        }
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
            break; // not a name taken: the folder cannot hold a file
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
