// Downloads installers into a private folder, at most five at a time, while the network is
// reachable, and hands only a file that matches its caller's MD5 (checked on a worker thread)
// to the desktop to open. Main thread only.
#pragma once

#include "NetworkModel/DownloadFileInfo.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class DownloadManager {
public:
    using Task = std::shared_ptr<DownloadFileInfo>;
    static constexpr int kMaxDownloading = 5;
    static constexpr const char *kDownloadFolderName = "Orvex-Download";
    // The settings group of stale expected-MD5 records, never read: queueing drops a file's.
    static constexpr const char *kExpectedMd5Group = "InstallerMD5";

    // The settings key of a file name's old expected-MD5 record.
    static QString expectedMd5Key(const QString &fileName);

    static DownloadManager &singleton();

    // "<cache folder>/<process>/Orvex-Download/", on disk; both folders made or narrowed
    // to mode 0700. Empty when that fails.
    static QString privateDownloadFolder();

    // What queueDownload did.
    enum class Queueing {
        Refused, // nothing queued, nothing opened: no callback will ever come
        // A task was queued: its callbacks will come. An installer of that name already
        // there is the task's to check first (DownloadFileInfo::startDownload).
        Queued,
    };

    Queueing queueDownload(const QString &url, const QString &md5Str, const QString &dir,
                           DownloadFileInfo::ProgressCB progressCB = {},
                           DownloadFileInfo::FinishCB finishCB = {});
    // Answers YES when a task was queued: then its callbacks will come. NO means
    // nothing was queued and no callback will ever come.
    bool startDownload(const QString &url, const QString &md5Str, const QString &dir,
                       DownloadFileInfo::ProgressCB progressCB = {},
                       DownloadFileInfo::FinishCB finishCB = {}) {
        return queueDownload(url, md5Str, dir, std::move(progressCB), std::move(finishCB)) ==
               Queueing::Queued;
    }
    void pauseDownload(const QString &url);
    void pauseAllDownloadTask();
    void cancelDownload(const QString &url);
    void cancelAllDownloadTask();
    bool isExistInDowningQueue(const QString &url) const;
    Task getDownloadItemByUrl(const QString &url) const;
    // Downloading, then waiting, then paused entries; a later queue wins for a
    // URL.
    QMap<QString, Task> getDownloadingTask() const;
    void startValidItem();

    // The file name taken from a URL, made safe to join to a folder; empty when
    // the URL names no usable file.
    static QString fileNameForUrl(const QUrl &url);

    QList<Task> pauseQueue() const { return m_pauseQueue; }
    QList<Task> waitingQueue() const { return m_waitingQueue; }
    QList<Task> downloadingQueue() const { return m_downloadingQueue; }

private:
    DownloadManager() = default;
    using Queue = QList<Task>;
    static Task find(const Queue &queue, const QString &url);
    static void remove(Queue &queue, const QString &url);
    static void insertQueue(Queue &queue, const Task &task);
    void insertDownloadingQueueItem(const Task &task);
    void checkPauseQueue();
    void checkDownloadingQueue();
    void checkWaitingQueue();

    Queue m_pauseQueue;
    Queue m_waitingQueue;
    Queue m_downloadingQueue;
};
