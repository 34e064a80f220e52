// One file transfer to a target path that can continue where an earlier one stopped: the
// bytes go to "<target>.part", a restart asks the server for the rest with Range, and only a
// complete answer is moved onto the target.
#pragma once

#include "platform/HttpError.h"
#include "platform/HttpRequest.h"

#include <QFile>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class HttpTask;
struct HttpResponse;

class ResumableFileDownload : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kPartialSuffix = ".part";

    using Progress = std::function<void(qint64 totalBytes, qint64 receivedBytes)>;
    using Success = std::function<void()>;
    using Failure = std::function<void(const HttpError &error)>;

    // The request's maxBodyBytes bounds the whole file, not each answer, and so does the whole
    // size an answer announced; a redirect is followed into the same partial file on those bounds.
    ResumableFileDownload(const HttpRequest &request, const QString &targetPath, bool allowResume,
                          QObject *parent = nullptr);
    ~ResumableFileDownload() override;

    // Each arrives on the main thread.
    void setHandlers(Success success, Failure failure, Progress progress);
    void start();
    // From then on no handler is called; the partial file stays.
    void cancel();

    QString targetPath() const { return m_targetPath; }
    QString partialPath() const { return m_targetPath + kPartialSuffix; }
    // Removes the partial file (nothing else must be running).
    void deleteTemporaryFile();

private:
    void send(bool withRange);
    // A 206 is taken only as the rest asked for, running to the end of a file whose size it
    // names; any other fails. An answer that is not 2xx ends at its head (body unread, connection dropped) and
    // fails the transfer, after one more try for the whole file when it refused the range.
    void onResponseStarted(int status);
    void onData(const QByteArray &chunk);
    void onFinished(const HttpResponse &response);
    void fail(const HttpError &error);
    void stopTask();
    // Ends the answer under way as `error`; `dropPartial`: the partial file goes too.
    void refuse(const HttpError &error, bool dropPartial);
    qint64 fileBound() const;

    HttpRequest m_request;
    QString m_targetPath;
    bool m_allowResume = true;
    Success m_success;
    Failure m_failure;
    Progress m_progress;

    QPointer<HttpTask> m_task;
    QFile m_file;
    qint64 m_offset = 0;    // bytes of the file before this answer's body
    qint64 m_received = 0;  // body bytes of this answer
    qint64 m_expected = -1; // body bytes this answer announced, -1 when unknown
    qint64 m_limit = 0;     // the most the file may hold with this answer
    qint64 m_fileSize = -1; // the whole file's size a part answer named, -1 otherwise
    std::optional<HttpError> m_refusal;
    bool m_dropPartial = false;
    bool m_ranged = false;
    bool m_retriedWithoutRange = false;
    bool m_writeFailed = false;
};
