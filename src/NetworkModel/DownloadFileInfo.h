// One installer download: its transfer (continuing a partial earlier one of the same file),
// its progress figures and state, and the callbacks of whoever queued it. Lives on the main
// thread, shared by the manager's queues.
#pragma once

#include "platform/HttpError.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTimer;
class ResumableFileDownload;
template <typename T> class QFutureWatcher;

class DownloadFileInfo : public QObject, public std::enable_shared_from_this<DownloadFileInfo> {
    Q_OBJECT
public:
    enum State {
        NotDownloaded = 0,
        Waiting = 1,
        Downloading = 2,
        Paused = 3,
        Failed = 4,
        Finished = 5,
    };
    static constexpr int kProgressIntervalMs = 1000;
    static constexpr double kRequestTimeout = 120;
    // An installer is streamed to disk with no deadline, asked for as it is stored (no
    // compression). Its file, partial or whole and across every resume, never holds more
    // than the size its answer announced, nor more than this.
    static constexpr qint64 kMaxFileBytes = qint64(2) * 1024 * 1024 * 1024;

    using StateCB = std::function<void(DownloadFileInfo *task)>;
    using ProgressCB = std::function<void(DownloadFileInfo *task)>;
    using FinishCB = std::function<void(DownloadFileInfo *task, bool success)>;

    // initWithURL
    explicit DownloadFileInfo(const QString &url);
    ~DownloadFileInfo() override;

    static QString getStateDesc(int state);

    // An installer already at the destination (whole, from an earlier run) is verified first,
    // on a worker thread as a finished one is: one that matches goes to the desktop's opener
    // without a transfer, any other is removed and downloaded anew.
    void startDownload();
    void pauseDownload();
    void cancelDownload();

    // Verifies the finished file: its checksum is read on a worker thread (an installer is
    // large, and the windows must keep painting), and the result is handled
    // here on the main thread, unless the task was paused, cancelled or restarted meanwhile.
    // A verified file is handed to the desktop's opener; the task succeeds only when the
    // opener took it (SystemOpener::openFile), and a file it did not take stays where it is
    // (handOffFailed).
    void handlerDownloadSuccess();
    void handerDownloadFailed(const HttpError &error);
    void handlerDownloading(qint64 totalBytes, qint64 receivedBytes);
    void monitorDownloadProgress();
    void notifyProgressChanged();
    void notifyStateChanged();
    void saveData() {}
    void loadData() {}

    bool isFirstRevByte() const { return m_isFirstRevByte; }
    bool allowResumeForFileDownloads() const { return m_allowResume; }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResume = allow; }
    int downloadState() const { return m_downloadState; }
    // Stores the state and its text and calls the state callback, when it
    // changed.
    void setDownloadState(int state);
    QUrl url() const { return m_url; }
    QString urlString() const { return m_urlString; }
    QString taskName() const { return m_taskName; }
    void setTaskName(const QString &name) { m_taskName = name; }
    QString downloadDestinationPath() const { return m_destination; }
    void setDownloadDestinationPath(const QString &path) { m_destination = path; }
    QString desc() const { return m_desc; }
    QString md5Str() const { return m_md5Str; }
    void setMd5Str(const QString &md5) { m_md5Str = md5; }
    QDateTime createDate() const { return m_createDate; }
    void setCreateDate(const QDateTime &date) { m_createDate = date; }
    double revLen() const { return m_revLen; }
    void setRevLen(double bytes) { m_revLen = bytes; }
    double totalLen() const { return m_totalLen; }
    void setTotalLen(double bytes) { m_totalLen = bytes; }
    double downloadPercentage() const { return m_downloadPercentage; }
    void setDownloadPercentage(double fraction) { m_downloadPercentage = fraction; }
    void setDownloadStateCB(StateCB cb) { m_stateCB = std::move(cb); }
    void setDownloadProgressCB(ProgressCB cb) { m_progressCB = std::move(cb); }
    void setDownloadFinishCB(FinishCB cb) { m_finishCB = std::move(cb); }
    bool isTransferring() const { return m_operation != nullptr; }
    bool isVerifying() const { return m_verification != nullptr; }
    bool isHandingOff() const { return m_handOff != nullptr; }
    // The file was complete and verified, but the desktop's opener did not take it: it stays
    // at downloadDestinationPath(), to be installed by hand. Reported with the failed finish.
    bool handOffFailed() const { return m_handOffFailed; }

private:
    void stopTimer();
    void beginTransfer();
    void dropVerification();
    // Reads the file's checksum on a worker thread; `verdict` gets it here, unless the task
    // was paused, cancelled or restarted meanwhile.
    void verify(const std::function<void(const QString &actual)> &verdict);
    bool matchesChecksum(const QString &actual) const;
    void handleChecksum(const QString &actual);
    void handlePresentChecksum(const QString &actual);
    void handOff();
    void handOffEnded(bool opened);
    void finish(bool success);

    QTimer *m_progressTimer = nullptr;
    bool m_isFirstRevByte = false;
    ResumableFileDownload *m_operation = nullptr;
    QFutureWatcher<QString> *m_verification = nullptr;
    QPointer<QObject> m_handOff;
    bool m_handOffFailed = false;
    bool m_allowResume = false;
    int m_downloadState = NotDownloaded;
    QString m_urlString;
    QUrl m_url;
    QString m_taskName;
    QString m_destination;
    QString m_desc;
    QString m_md5Str;
    QDateTime m_createDate;
    double m_revLen = 0;
    double m_totalLen = 0;
    double m_downloadPercentage = 0;
    StateCB m_stateCB;
    ProgressCB m_progressCB;
    FinishCB m_finishCB;
};
