/*
 * Adds up lstat lengths, so a link counts with its own size and not that of its target.
 */
#include "BaseKit/utils/FileSizeUtils.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

qint64 FileSizeUtils::fileSizeAtPath(const QString &path) {
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_size);
}

qint64 FileSizeUtils::folderSizeAtPath(const QString &path) {
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    qint64 total = 0;
    // Hidden adds the dot files to the sum, and without FollowSymlinks the iterator does not enter
    // linked folders.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        total += fileSizeAtPath(it.next());
    return total;
}
