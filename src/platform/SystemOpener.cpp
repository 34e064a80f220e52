#include "platform/SystemOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>

namespace {

struct State {
    QMutex mutex;
    bool recording = false;
    QList<SystemOpener::Call> calls;
};

State &state() {
    static State s;
    return s;
}

bool hand(const SystemOpener::Call &call, const QUrl &url) {
    {
        QMutexLocker lock(&state().mutex);
        if (state().recording) {
            state().calls << call;
            return true;
        }
    }
    return QDesktopServices::openUrl(url);
}

} // namespace

bool SystemOpener::openURL(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    return hand({Call::Kind::Url, url.toString(QUrl::FullyEncoded)}, url);
}

bool SystemOpener::openFile(const QString &path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString absolute = info.absoluteFilePath();
    return hand({Call::Kind::File, absolute}, QUrl::fromLocalFile(absolute));
}

void SystemOpener::setRecording(bool recording) {
    QMutexLocker lock(&state().mutex);
    state().recording = recording;
}

QList<SystemOpener::Call> SystemOpener::recordedCalls() {
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void SystemOpener::clearRecordedCalls() {
    QMutexLocker lock(&state().mutex);
    state().calls.clear();
}
