// Folders and files that hold the user's private data (settings, play history, caches):
// folders only the user may enter (0700) and files only the user may read (0600), as the
// logs and crash reports are.
#pragma once

#include <QByteArray>
#include <QString>

class PrivateFiles {
public:
    // Creates `path` and its missing parents (each made 0700) and narrows `path` to 0700,
    // and, when `path` lies below `base`, every folder between them (`base` itself never).
    // True when the folder exists afterwards.
    static bool makeFolder(const QString &path, const QString &base = {});
    // Narrows an existing file to 0600.
    static void narrowFile(const QString &path);
    // Replaces the file's contents atomically with a file only the user may read, in a
    // private folder made as makeFolder makes it.
    static bool writeFile(const QString &path, const QByteArray &bytes);
};
