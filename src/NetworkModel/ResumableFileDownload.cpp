#include "NetworkModel/ResumableFileDownload.h"

#include "platform/HttpClient.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const char *const kIncompleteText =
    "The server closed the connection before the whole file arrived.";
const char *const kWriteFailedText = "The downloaded file could not be written.";
const char *const kBadStatusText = "The server answered with status %1.";
const char *const kBadRangeText = "The server sent another part of the file than asked for.";

// "bytes 100-199/1000" -> 100; -1 when it cannot be read.
qint64 contentRangeStart(const QByteArray &value) {
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return -1;
    const int dash = v.indexOf('-');
    bool ok = false;
    const qint64 start = v.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok && dash > 6 ? start : -1;
}

} // namespace

ResumableFileDownload::ResumableFileDownload(const HttpRequest &request, const QString &targetPath,
                                             bool allowResume, QObject *parent)
    : QObject(parent), m_request(request), m_targetPath(targetPath), m_allowResume(allowResume) {
    m_request.collectBody = false;
}

ResumableFileDownload::~ResumableFileDownload() {
    cancel();
}

void ResumableFileDownload::setHandlers(Success success, Failure failure, Progress progress) {
    m_success = std::move(success);
    m_failure = std::move(failure);
    m_progress = std::move(progress);
}

void ResumableFileDownload::start() {
    stopTask();
    m_retriedWithoutRange = false;
    const qint64 partial = QFileInfo(partialPath()).size();
    if (!m_allowResume && partial > 0)
        QFile::remove(partialPath());
    send(m_allowResume && partial > 0);
}

void ResumableFileDownload::send(bool withRange) {
    m_offset = withRange ? QFileInfo(partialPath()).size() : 0;
    m_ranged = withRange && m_offset > 0;
    m_received = 0;
    m_expected = -1;
    m_writeFailed = false;

    HttpRequest request = m_request;
    if (m_ranged)
        request.setHeader("Range", "bytes=" + QByteArray::number(m_offset) + "-");
    m_task = HttpClient::shared().start(request);
    connect(m_task, &HttpTask::responseStarted, this, &ResumableFileDownload::onResponseStarted);
    connect(m_task, &HttpTask::dataReceived, this, &ResumableFileDownload::onData);
    connect(m_task, &HttpTask::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!m_file.isOpen())
            return;
        m_expected = total;
        if (m_progress)
            m_progress(total >= 0 ? m_offset + total : 0, m_offset + received);
    });
    connect(m_task, &HttpTask::finished, this, &ResumableFileDownload::onFinished);
}

void ResumableFileDownload::onResponseStarted(int status) {
    m_file.close();
    // A ranged answer continues the partial file; any other answer starts it
    // over.
    const bool continues = m_ranged && status == 206;
    if (!continues)
        m_offset = 0;
    if (status < 200 || status > 299)
        return; // the body of an error answer is no part of the file
    m_file.setFileName(partialPath());
    const auto mode = continues ? (QIODevice::WriteOnly | QIODevice::Append)
                                : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!m_file.open(mode))
        m_writeFailed = true;
}

void ResumableFileDownload::onData(const QByteArray &chunk) {
    if (!m_file.isOpen())
        return;
    if (m_file.write(chunk) != chunk.size()) {
        m_writeFailed = true;
        if (m_task)
            m_task->cancel();
        return;
    }
    m_received += chunk.size();
}

void ResumableFileDownload::onFinished(const HttpResponse &response) {
    m_task = nullptr;
    const bool flushed = !m_file.isOpen() || m_file.flush();
    m_file.close();
    if (m_writeFailed || !flushed) {
        fail(HttpError::urlError(HttpError::kUnknown, QString::fromLatin1(kWriteFailedText)));
        return;
    }
    if (response.error) {
        // An answer over its bound is nothing to resume from; any other failure leaves the
        // partial file for a later resume.
        if (response.error.code == HttpError::kDataLengthExceedsMaximum)
            QFile::remove(partialPath());
        fail(response.error);
        return;
    }
    if (!response.isSuccessStatus()) {
        // A server that will not serve the rest may still serve the whole file.
        if (m_ranged && !m_retriedWithoutRange) {
            m_retriedWithoutRange = true;
            QFile::remove(partialPath());
            send(false);
            return;
        }
        HttpError error =
            HttpError::urlError(HttpError::kBadServerResponse,
                                QString::fromLatin1(kBadStatusText).arg(response.statusCode));
        error.statusCode = response.statusCode;
        fail(error);
        return;
    }
    if (response.statusCode == 206 && m_ranged &&
        contentRangeStart(response.header("Content-Range")) != m_offset) {
        QFile::remove(partialPath());
        fail(
            HttpError::urlError(HttpError::kBadServerResponse, QString::fromLatin1(kBadRangeText)));
        return;
    }
    // A connection that ended before the announced length is no success. (A
    // compressed answer announces its compressed length, so it is left to the
    // transport.)
    const QByteArray encoding = response.header("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    if (plain && m_expected >= 0 && m_received != m_expected) {
        fail(HttpError::urlError(HttpError::kNetworkConnectionLost,
                                 QString::fromLatin1(kIncompleteText)));
        return;
    }
    if (std::rename(QFile::encodeName(partialPath()).constData(),
                    QFile::encodeName(m_targetPath).constData()) != 0) {
        fail(HttpError::urlError(HttpError::kUnknown, QString::fromLatin1(kWriteFailedText)));
        return;
    }
    if (m_success)
        m_success();
}

void ResumableFileDownload::fail(const HttpError &error) {
    if (m_failure)
        m_failure(error);
}

void ResumableFileDownload::stopTask() {
    if (m_task) {
        m_task->disconnect(this);
        m_task->cancel();
    }
    m_task = nullptr;
    m_file.close();
}

void ResumableFileDownload::cancel() {
    stopTask();
}

void ResumableFileDownload::deleteTemporaryFile() {
    QFile::remove(partialPath());
}
