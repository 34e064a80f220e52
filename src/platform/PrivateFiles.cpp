/*
 * Creates folders and files with owner-only permissions and checks that existing folders have
 * them. writeFile() goes through makeFolder() for the parent, and ensurePrivateFolder() uses it
 * only for a path that is absent, then judges the result by the stricter isPrivateFolder().
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `path` lies strictly below `base`.
bool below(const QString &path, const QString &base) {
    if (base.isEmpty())
        return false;
    const QString b = QDir::cleanPath(base);
    // The separator check keeps siblings apart: /a/bc starts with /a/b but is not below it.
    return path.size() > b.size() && path.startsWith(b) && path.at(b.size()) == QLatin1Char('/');
}

} // namespace

bool PrivateFiles::makeFolder(const QString &path, const QString &base) {
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing parents, outermost first, each made private as it is made.
    QStringList missing;
    // Climbs until something exists: with only /a present, /a/b/c collects /a/b and then /a/b/c.
    for (QString at = folder; !QFileInfo::exists(at) && at != QLatin1String("/");
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString &at : std::as_const(missing))
        QDir().mkdir(at, PrivateFiles::kFolderMode);
    // Decides success in place of the mkdir results, so a folder that someone else created
    // meanwhile is accepted and a plain file in its place is not.
    if (!QFileInfo(folder).isDir())
        return false;
    // Runs at least once, for the folder itself. With base /h/app, the path /h/app/x/y narrows y
    // and x and stops before /h/app.
    for (QString at = folder;; at = QFileInfo(at).path()) {
        if (!QFileInfo(at).isSymLink())
            QFile::setPermissions(at, PrivateFiles::kFolderMode);
        if (!below(QFileInfo(at).path(), base))
            break;
    }
    return true;
}

bool PrivateFiles::isPrivateFolder(const QString &path) {
    struct stat st {};
    // lstat looks at a link itself, not its target. The mask 0077 covers group and others: mode
    // 0750 leaves 0050 and fails.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

bool PrivateFiles::ensurePrivateFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    // exists() follows links and is false for a dangling one, hence the separate link test.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        makeFolder(path);
    return isPrivateFolder(path);
}

void PrivateFiles::narrowFile(const QString &path) {
    QFile::setPermissions(path, PrivateFiles::kFileMode);
}

bool PrivateFiles::writeFile(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty() || !makeFolder(QFileInfo(path).absolutePath()))
        return false;
    // Bytes go to a temporary file that replaces the target at commit(), so a failure before that
    // leaves the old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(PrivateFiles::kFileMode); // the new file, before any byte is in it
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
