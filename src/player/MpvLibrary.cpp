/*
 * Opens libmpv at run time and fills a table of its function pointers; instance() and
 * errorString() both go through state(), whose first call does the load and keeps the outcome, a
 * failure included.
 */
#include "player/MpvLibrary.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>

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
    // Absent names are gathered before giving up, so one error text lists them all, such as "lacks
    // mpv_create, mpv_free."
    QStringList missing;
#define VYRO_MPV_RESOLVE(name)                                                                     \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                 \
    if (!name)                                                                                     \
        missing << QStringLiteral(#name);
    VYRO_MPV_FUNCTIONS(VYRO_MPV_RESOLVE)
#undef VYRO_MPV_RESOLVE
    if (!missing.isEmpty()) {
        // Pointers already resolved may dangle after this; the error text returned keeps
        // instance() from handing them out.
        dlclose(handle);
        return QStringLiteral("The video player library %1 lacks %2.")
            .arg(QString::fromLocal8Bit(path), missing.join(QStringLiteral(", ")));
    }
    return {};
}

namespace {
std::atomic<bool> gStarted{false};
} // namespace

const MpvLibrary::State &MpvLibrary::state() {
    // Initialised once: threads arriving during the first load block here until it ends.
    static const State result = [] {
        gStarted = true;
        State state;
        QByteArray path = qgetenv(kLibraryNameVariable);
        // A variable that is set but empty counts as unset.
        if (path.isEmpty())
            path = kLibraryName;
        state.error = state.library.load(path);
        state.loaded = state.error.isEmpty();
        return state;
    }();
    return result;
}

bool MpvLibrary::isLoadStarted() {
    return gStarted;
}

const MpvLibrary *MpvLibrary::instance() {
    const State &loaded = state();
    return loaded.loaded ? &loaded.library : nullptr;
}

QString MpvLibrary::errorString() {
    return state().error;
}
