#include "TempHome.h"

#include <QDir>
#include <QSettings>

#include <cstdlib>

TempHome::TempHome() : m_oldHome(qgetenv("HOME"))
{
    m_dir.setAutoRemove(true);
    apply(m_dir.path());
}

TempHome::~TempHome()
{
    if (!m_oldHome.isEmpty())
        qputenv("HOME", m_oldHome);
}

void TempHome::apply(const QString &home)
{
    const QString config = home + "/.config";
    const QString cache = home + "/.cache";
    const QString state = home + "/.local/state";
    const QString data = home + "/.local/share";
    const QString runtime = home + "/runtime";
    for (const QString &d : {config, cache, state, data, runtime})
        QDir().mkpath(d);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    qputenv("XDG_STATE_HOME", state.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}
