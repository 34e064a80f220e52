/*
 * Records load and lookup failures instead of raising them, so a caller can resolve every symbol
 * first, then check errorString() once.
 */
#include "platform/LazyLibrary.h"

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char *soname) : m_soname(soname) {
    // RTLD_NOW makes an undefined function reference fail here, not at a later call.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_openError = QString::fromLocal8Bit(dlerror());
}

void *LazyLibrary::symbol(const char *name) {
    void *address = m_handle ? dlsym(m_handle, name) : nullptr;
    // Lookups without a handle go unlisted, as errorString() then reports the open error alone.
    if (m_handle && !address)
        m_missing << QString::fromLatin1(name);
    return address;
}

QString LazyLibrary::errorString() const {
    if (!m_handle)
        return QStringLiteral("The library %1 could not be loaded: %2")
            .arg(QString::fromLocal8Bit(m_soname), m_openError);
    if (!m_missing.isEmpty())
        return QStringLiteral("The library %1 lacks %2.")
            .arg(QString::fromLocal8Bit(m_soname), m_missing.join(QStringLiteral(", ")));
    return {};
}
