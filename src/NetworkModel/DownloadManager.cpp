/*
 * Moves download tasks between a waiting, a downloading and a paused queue, each searched by URL.
 * queueDownload checks a request and appends a waiting task; startValidItem then moves waiting
 * tasks into free slots and starts them. Pausing or cancelling one task, or its own finish, takes
 * it out of its queue and calls startValidItem again, so a freed slot is refilled at once. The
 * check methods run after an insert and drop the same URL from the other queues.
 */
#include "NetworkModel/DownloadManager.h"

#include "BaseKit/utils/UserDefaults.h"
#include "platform/PrivateFiles.h"
#include "platform/ReachabilityMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// With no record for the name this returns early, so synchronize runs only after a real removal.
void dropExpectedMd5Record(const QString &fileName) {
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString key = DownloadManager::expectedMd5Key(fileName);
    if (defaults.objectForKey(key).isNull())
        return;
    defaults.removeObjectForKey(key);
    defaults.synchronize();
}

} // namespace

// Percent-encoding keeps a '/' in the name from adding a level to the settings key: "my app.deb"
// gives "InstallerMD5/my%20app.deb". The encoded text is ASCII, so fromLatin1 loses nothing.
QString DownloadManager::expectedMd5Key(const QString &fileName) {
    return QLatin1String(kExpectedMd5Group) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

DownloadManager &DownloadManager::singleton() {
    static DownloadManager *manager = new DownloadManager; // lives until exit
    return *manager;
}

QString DownloadManager::privateDownloadFolder() {
    // On disk: an installer and its partial file may take up to kMaxFileBytes, too much for
    // the runtime folder, which is memory on most desktops. Earlier versions kept the folder
    // there; what they left goes.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString old =
            runtime + '/' + QCoreApplication::applicationName() + '/' + kDownloadFolderName;
        struct stat st {};
        // lstat does not follow a symbolic link, so a link at the old path is left alone; the tree
        // is deleted only when it is a real directory owned by the effective user.
        if (::lstat(QFile::encodeName(old).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == ::geteuid())
            QDir(old).removeRecursively();
    }
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        return {};
    const QString base = caches + '/' + QCoreApplication::applicationName();
    const QString folder = base + '/' + kDownloadFolderName;
    // A verified installer is opened from there: the client's own cache folder is narrowed,
    // and the download folder must be private already when it exists.
    if (PrivateFiles::makeFolder(base) && PrivateFiles::isPrivateFolder(base) &&
        PrivateFiles::ensurePrivateFolder(folder))
        return folder + '/';
    return {};
}

// Takes the last path segment, decoded, and replaces separators and control characters:
// "a%5Cb.deb" becomes "a_b.deb". A URL ending in '/' has no such segment, and "." or ".." would
// name a folder; these give an empty name, which queueDownload refuses.
QString DownloadManager::fileNameForUrl(const QUrl &url) {
    QString name = url.fileName(QUrl::FullyDecoded);
    for (QChar &c : name) {
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            c = '_';
    }
    if (name.isEmpty() || name == "." || name == "..")
        return {};
    return name;
}

DownloadManager::Queueing DownloadManager::queueDownload(const QString &url, const QString &md5Str,
                                                         const QString &dir,
                                                         DownloadFileInfo::ProgressCB progressCB,
                                                         DownloadFileInfo::FinishCB finishCB) {
    // The HTTP side's monitor; before it started nothing counts as reachable.
    if (url.isEmpty() || !ReachabilityMonitor::shared().isReachable())
        return Queueing::Refused;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return Queueing::Refused;
    const QString fileName = fileNameForUrl(parsed);
    if (fileName.isEmpty())
        return Queueing::Refused;

    QString folder = dir;
    if (!folder.endsWith('/'))
        folder += '/';
    if (!PrivateFiles::ensurePrivateFolder(folder.chopped(1)))
        return Queueing::Refused;
    // An installer already there is the task's to compare with what this call expects, on
    // a worker thread: a file of hundreds of MB takes seconds to read.
    const QString target = folder + fileName;

    // Only a waiting or downloading task blocks a new request. A paused one does not: queueing its
    // URL again replaces it with a new task.
    if (isExistInDowningQueue(url))
        return Queueing::Refused;

    dropExpectedMd5Record(fileName);

    auto task = std::make_shared<DownloadFileInfo>(url);
    task->setDownloadDestinationPath(target);
    task->setMd5Str(md5Str);
    task->setAllowResumeForFileDownloads(true);
    // The new task takes over the paused one's figures, so its progress does not begin at zero.
    // The paused task itself leaves its queue in checkWaitingQueue below.
    if (const Task paused = find(m_pauseQueue, url)) {
        task->setRevLen(paused->revLen());
        task->setTotalLen(paused->totalLen());
        task->setDownloadPercentage(paused->downloadPercentage());
    }
    // The wrapper lets a caller pass no callback, since calling an empty std::function would
    // throw.
    task->setDownloadProgressCB([progressCB](DownloadFileInfo *t) {
        if (progressCB)
            progressCB(t);
    });
    // The caller's callback runs first, while the manager has not yet dropped the task. The cancel
    // then removes it and gives its slot to the next waiting one; the key is a local copy because
    // the task may go with that removal.
    task->setDownloadFinishCB([this, finishCB](DownloadFileInfo *t, bool success) {
        const QString key = t->urlString();
        if (finishCB)
            finishCB(t, success);
        cancelDownload(key);
    });

    task->setDownloadState(DownloadFileInfo::Waiting);
    insertQueue(m_waitingQueue, task);
    checkWaitingQueue();
    startValidItem();
    return Queueing::Queued;
}

void DownloadManager::startValidItem() {
    // Oldest waiting first, until every slot is taken.
    while (m_downloadingQueue.size() < kMaxDownloading && !m_waitingQueue.isEmpty()) {
        const Task task = m_waitingQueue.takeFirst();
        // insertQueue would skip a URL that is already downloading, yet startDownload would still
        // run, giving two transfers of one URL. Such a task is dropped instead.
        if (find(m_downloadingQueue, task->urlString()))
            continue;
        // The slot is taken before the start, so a nested startValidItem call counts this task.
        insertQueue(m_downloadingQueue, task);
        task->startDownload();
        checkDownloadingQueue();
    }
}

// With five running and two waiting, pausing a running task lets the oldest waiting one start,
// while pausing a waiting task frees no slot. An unknown or already paused URL changes nothing.
void DownloadManager::pauseDownload(const QString &url) {
    Task task = find(m_waitingQueue, url);
    if (!task)
        task = find(m_downloadingQueue, url);
    if (!task)
        return;
    remove(m_waitingQueue, url);
    remove(m_downloadingQueue, url);
    insertQueue(m_pauseQueue, task);
    task->pauseDownload();
    startValidItem();
}

// Both queues are emptied before the first task is paused, so a callback that reaches
// startValidItem finds none of these tasks waiting.
void DownloadManager::pauseAllDownloadTask() {
    const Queue waiting = std::exchange(m_waitingQueue, {});
    const Queue downloading = std::exchange(m_downloadingQueue, {});
    for (const Task &task : waiting + downloading) {
        insertQueue(m_pauseQueue, task);
        task->pauseDownload();
    }
}

void DownloadManager::cancelDownload(const QString &url) {
    for (Queue *queue : {&m_waitingQueue, &m_downloadingQueue, &m_pauseQueue}) {
        if (const Task task = find(*queue, url)) {
            // Removed before it is told to cancel, so a callback from the task no longer finds it
            // in this queue; the local pointer keeps it alive for the call.
            remove(*queue, url);
            task->cancelDownload();
        }
    }
    startValidItem();
}

void DownloadManager::cancelAllDownloadTask() {
    const Queue all = std::exchange(m_waitingQueue, {}) + std::exchange(m_downloadingQueue, {}) +
                      std::exchange(m_pauseQueue, {});
    for (const Task &task : all)
        task->cancelDownload();
}

bool DownloadManager::isExistInDowningQueue(const QString &url) const {
    return find(m_downloadingQueue, url) || find(m_waitingQueue, url);
}

DownloadManager::Task DownloadManager::getDownloadItemByUrl(const QString &url) const {
    for (const Queue *queue : {&m_downloadingQueue, &m_waitingQueue, &m_pauseQueue}) {
        if (Task task = find(*queue, url))
            return task;
    }
    return {};
}

QMap<QString, DownloadManager::Task> DownloadManager::getDownloadingTask() const {
    QMap<QString, Task> all;
    for (const Queue *queue : {&m_downloadingQueue, &m_waitingQueue, &m_pauseQueue}) {
        for (const Task &task : *queue)
            all.insert(task->urlString(), task);
    }
    return all;
}

DownloadManager::Task DownloadManager::find(const Queue &queue, const QString &url) {
    for (const Task &task : queue) {
        if (task->urlString() == url)
            return task;
    }
    return {};
}

void DownloadManager::remove(Queue &queue, const QString &url) {
    queue.removeIf([&](const Task &task) { return task->urlString() == url; });
}

// A null task, an empty URL or a duplicate is skipped without notice, and the entry already there
// stays.
void DownloadManager::insertQueue(Queue &queue, const Task &task) {
    if (task && !task->urlString().isEmpty() && !find(queue, task->urlString()))
        queue.append(task);
}

void DownloadManager::insertDownloadingQueueItem(const Task &task) {
    for (Task &running : m_downloadingQueue) {
        if (running->urlString() == task->urlString())
            running = task;
    }
}

void DownloadManager::checkPauseQueue() {
    for (const Task &task : std::as_const(m_pauseQueue)) {
        remove(m_waitingQueue, task->urlString());
        remove(m_downloadingQueue, task->urlString());
    }
}

// Only the other two queues are changed, never the one being walked, so the iteration stays valid.
void DownloadManager::checkDownloadingQueue() {
    for (const Task &task : std::as_const(m_downloadingQueue)) {
        remove(m_waitingQueue, task->urlString());
        remove(m_pauseQueue, task->urlString());
    }
}

void DownloadManager::checkWaitingQueue() {
    for (const Task &task : std::as_const(m_waitingQueue)) {
        remove(m_downloadingQueue, task->urlString());
        remove(m_pauseQueue, task->urlString());
    }
}
