// One file transfer to a target path that can continue where an earlier one
// stopped: the bytes go to "<target>.part", a restart asks the server for the
// rest with Range, and only a complete answer is moved onto the target.
// Progress, success and failure arrive on the main thread; after `cancel`
// nothing arrives and the partial file stays.
//
// The request's maxBodyBytes bounds the file, not each answer: the partial file
// never holds more than that, nor more than the whole file's size its answer
// announced. A part answer (206) is taken only as the rest asked for, running to
// the end of a file whose size it names; anything else fails, and what it would
// have added is no beginning to resume from.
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

    ResumableFileDownload(const HttpRequest &request, const QString &targetPath, bool allowResume,
                          QObject *parent = nullptr);
    ~ResumableFileDownload() override;

    void setHandlers(Success success, Failure failure, Progress progress);
    void start();
    void cancel();

    QString targetPath() const { return m_targetPath; }
    QString partialPath() const { return m_targetPath + kPartialSuffix; }
    // Removes the partial file (nothing else must be running).
    void deleteTemporaryFile();

private:
    void send(bool withRange);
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
