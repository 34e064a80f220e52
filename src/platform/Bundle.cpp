#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Bundle::resourcePath() {
    const QString overridden = qEnvironmentVariable(kBundleDirEnv);
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(appDir).filePath(QString::fromLatin1(kResourcesFolder));
}

QString Bundle::pathForResource(const QString &name, const QString &type) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return {};
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = QDir(resourcePath()).filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}
