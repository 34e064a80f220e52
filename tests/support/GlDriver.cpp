/*
 * Finds DRI drivers in the process's own memory map and marks them never to be unloaded.
 */
#include "GlDriver.h"

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>

bool keepGlDriverMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        // RTLD_NOLOAD loads nothing new; the call only adds RTLD_NODELETE to a mapped library.
        if (slash > 0 && line.endsWith("_dri.so"))
            dlopen(line.mid(slash).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return true;
}
