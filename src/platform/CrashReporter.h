// Keeps a record of fatal crashes for the crash-collection service: a fatal-signal (and
// std::terminate) handler writes a report with async-signal-safe calls only, to a path fixed at
// start; the next start uploads each report and deletes it once the service took it.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class CrashReporter : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kReportSuffix = ".crash";
    // Reports kept at most; older ones are dropped.
    static constexpr int kMaxReports = 5;

    static CrashReporter &shared();

    // The application's identifier at the crash-collection service and the folder the
    // reports go to ("<state>/VyroTV/Crashes" when empty).
    void configure(const QString &appIdentifier, const QString &reportFolder = {});
    void setDebugLogging(bool on) { m_debugLogging = on; }
    void setAutomaticSubmission(bool on) { m_automaticSubmission = on; }
    void setUploadUrl(const QUrl &url) { m_uploadUrl = url; }

    // Arms the handlers and, with automatic submission on, uploads the reports left by
    // earlier runs.
    void start();
    bool isStarted() const { return m_started; }

    QString reportFolder() const { return m_reportFolder; }
    QStringList pendingReports() const;
    static QString defaultReportFolder();

    // Sends every report left by earlier runs (and drops all but the newest few); one that
    // cannot be sent stays for the next start.
    void uploadPendingReports();

signals:
    // One report was sent (true) or could not be sent (false).
    void reportUploaded(const QString &path, bool ok);

private:
    CrashReporter() = default;
    void installHandlers();

    QString m_appIdentifier;
    QString m_reportFolder;
    QUrl m_uploadUrl;
    bool m_debugLogging = false;
    bool m_automaticSubmission = false;
    bool m_started = false;
};
