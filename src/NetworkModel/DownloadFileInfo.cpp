#include "NetworkModel/DownloadFileInfo.h"

#include "BaseKit/utils/Encoding.h"
#include "NetworkModel/ResumableFileDownload.h"
#include "platform/HttpClient.h"
#include "platform/SystemOpener.h"

#include <QFile>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrentRun>

namespace {

const char *const kStateTexts[] = {"未下载", "等待中", "下载中", "暂停", "错误", "下载完成"};

} // namespace

DownloadFileInfo::DownloadFileInfo(const QString &url) : m_urlString(url), m_url(url) {}

DownloadFileInfo::~DownloadFileInfo() {
    stopTimer();
    delete m_operation;
}

QString DownloadFileInfo::getStateDesc(int state) {
    if (state < 0 || state >= int(std::size(kStateTexts)))
        return QString("");
    return QString::fromUtf8(kStateTexts[state]);
}

void DownloadFileInfo::setDownloadState(int state) {
    if (state == m_downloadState)
        return;
    m_downloadState = state;
    m_desc = getStateDesc(state);
    notifyStateChanged();
}

void DownloadFileInfo::startDownload() {
    // Runs in every event loop, so progress goes on while a modal window is up.
    stopTimer();
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &DownloadFileInfo::monitorDownloadProgress);
    m_progressTimer->start();

    m_isFirstRevByte = true;
    m_downloadState = Waiting;
    m_handOffFailed = false;
    dropVerification();

    HttpRequest request;
    request.url = m_url;
    request.timeoutInterval = kRequestTimeout;
    request.deadline = 0;
    request.maxBodyBytes = kMaxFileBytes; // the file's bound (ResumableFileDownload)
    request.setHeader("Accept-Encoding", "identity");

    delete m_operation;
    m_operation = new ResumableFileDownload(request, m_destination, m_allowResume);
    // The handlers run inside the operation; the task stays alive through them.
    const std::weak_ptr<DownloadFileInfo> weak = weak_from_this();
    m_operation->setHandlers(
        [weak] {
            if (auto self = weak.lock())
                self->handlerDownloadSuccess();
        },
        [weak](const HttpError &error) {
            if (auto self = weak.lock())
                self->handerDownloadFailed(error);
        },
        [weak](qint64 total, qint64 received) {
            if (auto self = weak.lock())
                self->handlerDownloading(total, received);
        });
    m_operation->start();
}

void DownloadFileInfo::handlerDownloading(qint64 totalBytes, qint64 receivedBytes) {
    m_revLen = double(receivedBytes);
    if (m_isFirstRevByte) {
        m_isFirstRevByte = false;
        m_totalLen = double(totalBytes);
    }
    if (m_totalLen != 0)
        m_downloadPercentage = m_revLen / m_totalLen;
}

void DownloadFileInfo::handlerDownloadSuccess() {
    const auto keep = shared_from_this();
    stopTimer();
    if (m_operation) {
        m_operation->deleteTemporaryFile();
        m_operation->deleteLater(); // we are inside its handler
        m_operation = nullptr;
    }
    m_downloadState = Finished;
    dropVerification();
    auto *watcher = new QFutureWatcher<QString>(this);
    m_verification = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_verification = nullptr;
        watcher->deleteLater();
        handleChecksum(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&Encoding::MD5EncodedStringOfFile, m_destination));
}

void DownloadFileInfo::handleChecksum(const QString &actual) {
    const auto keep = shared_from_this();
    // An empty expected checksum never matches; only a verified file is opened.
    const bool verified = !m_md5Str.isEmpty() && !actual.isEmpty() &&
                          actual.compare(m_md5Str, Qt::CaseInsensitive) == 0;
    if (!verified) {
        QFile::remove(m_destination);
        finish(false);
        return;
    }
    m_handOff =
        SystemOpener::openFile(m_destination, this, [this](bool opened) { handOffEnded(opened); });
}

void DownloadFileInfo::handOffEnded(bool opened) {
    const auto keep = shared_from_this();
    m_handOff = nullptr;
    // A verified installer the desktop did not take is kept for the user to install.
    m_handOffFailed = !opened;
    finish(opened);
}

void DownloadFileInfo::dropVerification() {
    // The worker reads on to the end, and an opener runs on; their verdicts go nowhere.
    delete m_verification;
    m_verification = nullptr;
    delete m_handOff;
    m_handOff = nullptr;
}

void DownloadFileInfo::handerDownloadFailed(const HttpError &) {
    const auto keep = shared_from_this();
    stopTimer();
    if (m_operation) {
        m_operation->deleteLater(); // we are inside its handler; the partial file stays
        m_operation = nullptr;
    }
    finish(false);
    m_downloadState = Failed;
}

void DownloadFileInfo::finish(bool success) {
    if (m_finishCB) {
        const FinishCB cb = m_finishCB; // the callback may drop the task's callbacks
        cb(this, success);
    }
}

void DownloadFileInfo::pauseDownload() {
    dropVerification();
    if (m_operation) {
        m_operation->cancel(); // reports nothing more
        m_operation->deleteLater();
        m_operation = nullptr;
    }
    m_downloadState = Paused;
    // One last report; the timer is gone first, so a callback that pauses again
    // ends here.
    const bool wasTicking = m_progressTimer && m_progressTimer->isActive();
    stopTimer();
    if (wasTicking)
        monitorDownloadProgress();
}

void DownloadFileInfo::cancelDownload() {
    m_revLen = 0;
    m_totalLen = 0;
    m_downloadPercentage = 0;
    pauseDownload();
    m_downloadState = NotDownloaded;
}

void DownloadFileInfo::monitorDownloadProgress() {
    notifyProgressChanged();
}

void DownloadFileInfo::notifyProgressChanged() {
    if (m_progressCB) {
        const ProgressCB cb = m_progressCB;
        cb(this);
    }
}

void DownloadFileInfo::notifyStateChanged() {
    if (m_stateCB) {
        const StateCB cb = m_stateCB;
        cb(this);
    }
}

void DownloadFileInfo::stopTimer() {
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer->deleteLater();
        m_progressTimer = nullptr;
    }
}
