#include "NetworkModel/ResumableFileDownload.h"

#include "platform/HttpClient.h"

#include <QFileInfo>

#include <cstdio>
#include <limits>
#include <utility>

namespace {

const char *const kIncompleteText =
    "The server closed the connection before the whole file arrived.";
const char *const kWriteFailedText = "The downloaded file could not be written.";
const char *const kBadStatusText = "The server answered with status %1.";
const char *const kBadRangeText = "The server sent another part of the file than asked for.";
const char *const kTooLargeText = "The file is larger than its download may hold (%1 bytes).";

// "bytes <first>-<last>/<size>", the part of a file a 206 answer carries; -1 for what
// cannot be read (the size also when it is "*").
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 size = -1;
};

qint64 nonNegative(const QByteArray &text) {
    bool ok = false;
    const QByteArray t = text.trimmed();
    const qint64 n = t.toLongLong(&ok);
    return ok && !t.isEmpty() && t.front() >= '0' && t.front() <= '9' ? n : -1;
}

ContentRange contentRange(const QByteArray &value) {
    const QByteArray v = value.trimmed();
    const qsizetype dash = v.indexOf('-');
    const qsizetype slash = v.indexOf('/');
    if (!v.startsWith("bytes ") || dash < 0 || slash < dash)
        return {};
    const ContentRange range{nonNegative(v.mid(6, dash - 6)),
                             nonNegative(v.mid(dash + 1, slash - dash - 1)),
                             nonNegative(v.mid(slash + 1))};
    if (range.first < 0 || range.last < range.first)
        return {};
    return range;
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

qint64 ResumableFileDownload::fileBound() const {
    return m_request.maxBodyBytes > 0 ? m_request.maxBodyBytes : std::numeric_limits<qint64>::max();
}

void ResumableFileDownload::start() {
    stopTask();
    m_retriedWithoutRange = false;
    const qint64 partial = QFileInfo(partialPath()).size();
    // A partial file that fills the bound is the beginning of no file we would take.
    const bool resumable = m_allowResume && partial > 0 && partial < fileBound();
    if (partial > 0 && !resumable)
        QFile::remove(partialPath());
    send(resumable);
}

void ResumableFileDownload::send(bool withRange) {
    m_offset = withRange ? QFileInfo(partialPath()).size() : 0;
    m_ranged = withRange && m_offset > 0;
    m_received = 0;
    m_expected = -1;
    m_limit = fileBound();
    m_fileSize = -1;
    m_refusal.reset();
    m_dropPartial = false;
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
    m_limit = fileBound();
    if (status == 206) {
        // Only the rest asked for, running to the end of a file whose size it names, may
        // come in part: any other part would be appended where it does not belong, or
        // taken for the whole file.
        const ContentRange range =
            contentRange(m_task ? m_task->responseHeader("Content-Range") : QByteArray());
        const QByteArray length = m_task ? m_task->responseHeader("Content-Length") : QByteArray();
        if (!continues || range.first != m_offset || range.size < 0 ||
            range.last != range.size - 1 ||
            (!length.isNull() && nonNegative(length) != range.last - range.first + 1)) {
            refuse(HttpError::urlError(HttpError::kBadServerResponse,
                                       QString::fromLatin1(kBadRangeText)),
                   true);
            return;
        }
        if (range.size > m_limit) {
            refuse(HttpError::urlError(HttpError::kDataLengthExceedsMaximum,
                                       QString::fromLatin1(kTooLargeText).arg(m_limit)),
                   true);
            return;
        }
        m_fileSize = range.size;
        m_limit = range.size;
    }
    m_file.setFileName(partialPath());
    const auto mode = continues ? (QIODevice::WriteOnly | QIODevice::Append)
                                : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!m_file.open(mode))
        m_writeFailed = true;
}

void ResumableFileDownload::onData(const QByteArray &chunk) {
    if (!m_file.isOpen())
        return;
    if (m_offset + m_received + chunk.size() > m_limit) {
        // Past the file's announced size or the bound: an answer that overruns is no
        // beginning to resume from either.
        refuse(HttpError::urlError(HttpError::kDataLengthExceedsMaximum,
                                   QString::fromLatin1(kTooLargeText).arg(m_limit)),
               true);
        return;
    }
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
    if (m_refusal) {
        if (m_dropPartial)
            QFile::remove(partialPath());
        fail(*std::exchange(m_refusal, std::nullopt));
        return;
    }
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
    // A connection that ended before the announced length is no success. (A
    // compressed answer announces its compressed length, so it is left to the
    // transport.) Nor is a part answer that ended before the file's size it named:
    // what came is a sound beginning, kept for a later resume.
    const QByteArray encoding = response.header("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    if ((plain && m_expected >= 0 && m_received != m_expected) ||
        (m_fileSize >= 0 && m_offset + m_received != m_fileSize)) {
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

void ResumableFileDownload::refuse(const HttpError &error, bool dropPartial) {
    m_refusal = error;
    m_dropPartial = dropPartial;
    m_file.close(); // nothing more of this answer is written
    if (m_task)
        m_task->cancel(); // its end comes to onFinished, which reports the refusal
}

void ResumableFileDownload::deleteTemporaryFile() {
    QFile::remove(partialPath());
}
