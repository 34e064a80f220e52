/*
 * Finds the resource folder anew on each call and resolves single files in it, giving an empty
 * text for a file that does not exist.
 */
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef VYRO_BUNDLE_FROM_BINDIR
// Used unless the build defines its own path; from /usr/bin it leads to /usr/share/vyrotv.
#define VYRO_BUNDLE_FROM_BINDIR "../share/vyrotv"
#endif

QString Bundle::resourcePath() {
    const QString overridden = qEnvironmentVariable(kBundleDirEnv);
    // An override is taken as it is, without a check that the folder exists.
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    const QDir appDir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QDir::currentPath());
    const QString beside = appDir.filePath(QString::fromLatin1(kResourcesFolder));
    if (QFileInfo(beside).isDir())
        return beside;
    // An installed client: bin/ beside share/, wherever the tree was installed to.
    const QString installed =
        QDir::cleanPath(appDir.filePath(QString::fromLatin1(VYRO_BUNDLE_FROM_BINDIR)));
    // With neither folder present the path beside the executable is returned, so callers get a
    // path that may not exist.
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString Bundle::pathForResource(const QString &name, const QString &type) {
    // Two dots are refused anywhere in the name, so "a..b" finds nothing either.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return {};
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = QDir(resourcePath()).filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}
