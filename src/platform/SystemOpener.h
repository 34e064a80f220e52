// Hands web pages and files to the desktop's default application. Only http and https
// URLs are opened, and only existing regular files; callers open a downloaded file only
// after they verified it. Tests switch on recording, which opens nothing.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class SystemOpener {
public:
    struct Call {
        enum class Kind { Url, File };
        Kind kind;
        QString target; // the URL text or the absolute file path
        friend bool operator==(const Call &, const Call &) = default;
    };

    // Answers whether the URL or file was handed over (or, when recording, recorded).
    static bool openURL(const QUrl &url);
    static bool openFile(const QString &path);

    // While recording, calls are listed instead of reaching the desktop.
    static void setRecording(bool recording);
    static QList<Call> recordedCalls();
    static void clearRecordedCalls();
};
