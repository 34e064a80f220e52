/*
 * Creates folders and writes files with access for the owner alone. writeFile first passes the
 * parent folder through makeFolder, then writes a temporary file that replaces the target only on
 * commit, so a failure leaves the old contents in place.
 */
#include "BaseKit/utils/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whether `path` lies strictly below `base`.
bool below(const QString &path, const QString &base) {
    if (base.isEmpty())
        return false;
    // The separator check keeps siblings apart: /a/bc starts with /a/b but is not below it, while
    // /a/b/c is.
    const QString b = QDir::cleanPath(base);
    return path.size() > b.size() && path.startsWith(b) && path.at(b.size()) == QLatin1Char('/');
}

} // namespace

bool PrivateFiles::makeFolder(const QString &path, const QString &base) {
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing parents, outermost first, each made private as it is made.
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at) && at != QLatin1String("/");
         at = QFileInfo(at).path())
        missing.prepend(at);
    // The result of each mkdir is not needed: the isDir test below decides, and it also accepts a
    // folder that another process made meanwhile.
    for (const QString &at : std::as_const(missing))
        QDir().mkdir(at, kPrivateFolder);
    if (!QFileInfo(folder).isDir())
        return false;
    // The folder itself is narrowed first, then its parents while they lie below base. For /c/x/y
    // with base /c, that is y, then x, and /c stays as it is. An empty base stops after the folder
    // itself.
    for (QString at = folder;; at = QFileInfo(at).path()) {
        QFile::setPermissions(at, kPrivateFolder);
        if (!below(QFileInfo(at).path(), base))
            break;
    }
    return true;
}

void PrivateFiles::narrowFile(const QString &path) {
    QFile::setPermissions(path, kPrivateFile);
}

bool PrivateFiles::writeFile(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty() || !makeFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kPrivateFile); // the new file, before any byte is in it
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
