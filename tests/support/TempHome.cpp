/*
 * Builds a home's folders and hands them out as variables, for this process through apply() or for
 * a child through environment(). Constructing an object redirects this process at once, so it must
 * come before code that looks up those folders.
 */
#include "TempHome.h"

#include <QDir>
#include <QSettings>

#include <cstdlib>

TempHome::TempHome() : m_oldHome(qgetenv("HOME")) {
    m_dir.setAutoRemove(true);
    apply(m_dir.path());
}

TempHome::~TempHome() {
    if (!m_oldHome.isEmpty())
        qputenv("HOME", m_oldHome);
}

QList<QPair<QString, QString>> TempHome::variables(const QString &home) {
    const QList<QPair<QString, QString>> vars = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_RUNTIME_DIR", home + "/runtime"},
    };
    for (const auto &v : vars)
        QDir().mkpath(v.second);
    // A runtime folder must be open to its owner alone.
    QFile::setPermissions(home + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return vars;
}

QProcessEnvironment TempHome::environment(const QString &home, QProcessEnvironment base) {
    // Replaces values of the same name in `base` and keeps the others.
    for (const auto &v : variables(home))
        base.insert(v.first, v.second);
    return base;
}

void TempHome::apply(const QString &home) {
    for (const auto &v : variables(home))
        qputenv(v.first.toUtf8().constData(), v.second.toUtf8());
    const QString config = home + "/.config";
    // Set directly, since QSettings may already have worked out its folders from the earlier
    // variables.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}
