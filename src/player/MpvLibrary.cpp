#include "player/MpvLibrary.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <future>
#include <mutex>

#include <dlfcn.h>

struct MpvLibrary::State {
    MpvLibrary library;
    bool loaded = false;
    QString error;
};

QString MpvLibrary::load(const QByteArray &path) {
    // Never closed: mpv's threads and the render glue keep using it until exit.
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return QStringLiteral("The video player library %1 could not be loaded: %2")
            .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(dlerror()));
    QStringList missing;
#define VYRO_MPV_RESOLVE(name)                                                                     \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                 \
    if (!name)                                                                                     \
        missing << QStringLiteral(#name);
    VYRO_MPV_FUNCTIONS(VYRO_MPV_RESOLVE)
#undef VYRO_MPV_RESOLVE
    if (!missing.isEmpty()) {
        dlclose(handle);
        return QStringLiteral("The video player library %1 lacks %2.")
            .arg(QString::fromLocal8Bit(path), missing.join(QStringLiteral(", ")));
    }
    return {};
}

namespace {
std::atomic<bool> gStarted{false};
std::atomic<bool> gSettled{false};
} // namespace

const MpvLibrary::State &MpvLibrary::state() {
    static const State result = [] {
        gStarted = true;
        State state;
        QByteArray path = qgetenv(kLibraryNameVariable);
        if (path.isEmpty())
            path = kLibraryName;
        state.error = state.library.load(path);
        state.loaded = state.error.isEmpty();
        gSettled = true;
        return state;
    }();
    return result;
}

void MpvLibrary::loadAside() {
    static std::once_flag started;
    // Waited for at exit, should the process end while the load runs.
    static std::future<void> load;
    std::call_once(started, [] {
        gStarted = true;
        load = std::async(std::launch::async, [] { state(); });
    });
}

bool MpvLibrary::isLoadStarted() {
    return gStarted;
}

bool MpvLibrary::isSettled() {
    return gSettled;
}

const MpvLibrary *MpvLibrary::instance() {
    const State &loaded = state();
    return loaded.loaded ? &loaded.library : nullptr;
}

QString MpvLibrary::errorString() {
    return state().error;
}
