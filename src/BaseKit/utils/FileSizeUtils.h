// Sizes of files and folders as the file system reports them (links not followed).
#pragma once

#include <QString>

class FileSizeUtils {
public:
    // The item's own size; 0 when it cannot be examined.
    static qint64 fileSizeAtPath(const QString &path);
    // The sum of fileSizeAtPath over every item below `path` at any depth (folder
    // entries included, the top folder not); 0 when nothing is there.
    static qint64 folderSizeAtPath(const QString &path);
};
