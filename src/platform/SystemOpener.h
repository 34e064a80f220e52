// Hands web pages and files to the desktop's default application. Only http and https
// URLs are opened, and only existing regular files; callers open a downloaded file only
// after they verified it. Tests switch on recording, which opens nothing.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

class SystemOpener {
public:
    struct Call {
        enum class Kind { Url, File };
        Kind kind;
        QString target; // the URL text or the absolute file path
        friend bool operator==(const Call &, const Call &) = default;
    };

    // How long an opener that has not ended yet is waited for: one still running then has
    // taken the file (a desktop's opener may stay with the application it started).
    static constexpr int kFileOpenerWaitMs = 10000;

    // Answers whether the URL was handed over (or, when recording, recorded).
    static bool openURL(const QUrl &url);

    // Hands the file to the desktop's opener, the program "xdg-open" found on the PATH, and
    // waits for its end on a thread of its own. `done` runs once, on the calling thread,
    // never inside this call: true when the opener ended with status 0 or still runs after
    // the wait; false when the file is no regular file, no opener is found or starts, or it
    // ended otherwise. The returned object lives on the calling thread until `done` ran
    // (a child of `context` when one is given); deleting it, or `context`, drops the
    // outcome. While recording the call is listed and `done` gets true.
    static QObject *openFile(const QString &path, QObject *context,
                             std::function<void(bool opened)> done);

    // While recording, calls are listed instead of reaching the desktop.
    static void setRecording(bool recording);
    static QList<Call> recordedCalls();
    static void clearRecordedCalls();
    // The wait for an opener that has not ended (kFileOpenerWaitMs unless a test shortens it).
    static void setFileOpenerWaitMs(int ms);
};
